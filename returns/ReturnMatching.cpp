#include "returns/ReturnMatching.h"

#include "broadcast/BroadcastSql.h"
#include "broadcast/CopyTokens.h"
#include "compose/BroadcastTag.h"
#include "datastore/Statement.h"

#include <QSet>

#include <optional>

namespace corvane {

QString ReturnLine::word() const
{
    return matched || kind == ReturnKind::Delayed ? ReturnClassifier::kindWord(kind)
                                                  : QStringLiteral("unmatched");
}

QString ReturnLine::detail() const
{
    return problem.isEmpty() ? status : problem;
}

namespace ReturnMatching {
namespace {

const QString NotOurs = QStringLiteral("no copy of this database was sent to it");

// The copies the message's genuine tokens name, whatever their use.
QList<TokenedCopy> boundCopies(const ClassifiedReturn& message, const CopyTokens& tokens)
{
    QList<TokenedCopy> copies;
    for (const QString& token : message.tokens) {
        for (const TokenKind kind : {TokenKind::ReturnPath, TokenKind::Unsubscribe}) {
            if (const auto copy = tokens.check(token, kind)) {
                copies << *copy;
                break;
            }
        }
    }
    return copies;
}

// True when the address is recorded as sent by an entry of the group. The entries' keys lead
// the sendlist index, so each is one look-up however many members were sent.
bool recordedAsSent(const QString& group, const QString& address)
{
    return BroadcastSql::count(
               QStringLiteral("SELECT count(*) FROM mainBroadGroup e WHERE e.BroadGroup=?1 AND "
                              "EXISTS (SELECT 1 FROM sendlist s WHERE s.broadgroup=e.BroadGroup "
                              "AND s.list_id=e.[List] AND s.message=e.Message AND "
                              "s.emailadd=?2)"),
               {group, address}) > 0;
}

std::optional<TokenedCopy> copyOf(const QList<TokenedCopy>& copies, const QString& address)
{
    for (const TokenedCopy& copy : copies) {
        if (copy.address.compare(address, Qt::CaseInsensitive) == 0)
            return copy;
    }
    return std::nullopt;
}

QList<ReturnLine> returnFindings(const ClassifiedReturn& message, const CopyTokens& tokens)
{
    const QList<TokenedCopy> copies = boundCopies(message, tokens);
    const QString markedGroup = BroadcastTag::groupOf(message.originalMessageId);
    QList<ReturnLine> lines;
    QSet<QString> seen;
    for (const ReturnedAddress& returned : message.addresses) {
        ReturnLine line;
        line.address = returned.address.trimmed();
        // A return that names nobody is about the copy its token names, when only one is.
        if (line.address.isEmpty() && copies.size() == 1)
            line.address = copies.first().address;
        if (line.address.isEmpty() || seen.contains(line.address.toLower()))
            continue;
        seen.insert(line.address.toLower());
        line.kind = returned.kind;
        line.status = returned.status;
        line.messageId = message.originalMessageId;
        if (const auto copy = copyOf(copies, line.address)) {
            line.matched = true;
            line.group = copy->group;
        } else if (!markedGroup.isEmpty() && recordedAsSent(markedGroup, line.address)) {
            line.matched = true;
            line.group = markedGroup;
        }
        if (line.kind == ReturnKind::Delayed)
            line.matched = false; // listed as a delay, bound or not: it changes nothing
        else if (!line.matched)
            line.problem = NotOurs;
        lines << line;
    }
    return lines;
}

QList<ReturnLine> requestFindings(const ClassifiedReturn& message, const CopyTokens& tokens)
{
    QList<ReturnLine> lines;
    for (const QString& token : message.requestTokens) {
        const auto copy = tokens.check(token, TokenKind::Unsubscribe);
        if (!copy)
            continue;
        ReturnLine line;
        line.address = copy->address;
        line.kind = ReturnKind::Unsubscribed;
        line.status = QStringLiteral("mailed request");
        line.matched = true;
        line.group = copy->group;
        lines << line;
        break; // one request leaves one list
    }
    return lines;
}

} // namespace

QList<ReturnLine> findings(const ClassifiedReturn& message, const CopyTokens& tokens)
{
    return message.isReturn() ? returnFindings(message, tokens) : requestFindings(message, tokens);
}

} // namespace ReturnMatching
} // namespace corvane
