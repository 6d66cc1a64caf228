#include "returns/ReturnMatching.h"

#include "broadcast/CopyTokens.h"
#include "returns/ReturnBinding.h"

#include <QSet>

namespace corvane {

QString ReturnLine::word() const
{
    if (setAside)
        return QStringLiteral("other");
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
const QString NotAlone = QStringLiteral("not applied: the same return names an address no copy "
                                        "it answers was sent to");

QList<ReturnLine> returnFindings(const ClassifiedReturn& message, const CopyTokens& tokens)
{
    const ReturnBinding binding(message, tokens);
    QList<ReturnLine> lines;
    QSet<QString> seen;
    bool allBound = true;
    for (const ReturnedAddress& returned : message.addresses) {
        ReturnLine line;
        line.address = returned.address.trimmed();
        // A return that names nobody is about the copy its token names, when only one is.
        if (line.address.isEmpty())
            line.address = binding.onlyCopy();
        if (line.address.isEmpty() || seen.contains(line.address.toLower()))
            continue;
        seen.insert(line.address.toLower());
        line.kind = returned.kind;
        line.status = returned.status;
        line.messageId = message.originalMessageId;
        if (const auto group = binding.groupOf(line.address)) {
            line.matched = true;
            line.group = *group;
        } else {
            allBound = false;
            if (line.kind != ReturnKind::Delayed)
                line.problem = NotOurs;
        }
        lines << line;
    }
    for (ReturnLine& line : lines) {
        // A return that also names addresses it cannot be about is not taken for any of them:
        // a copy goes to one member, and its genuine return speaks of that member.
        if (!allBound && line.matched && line.kind != ReturnKind::Delayed)
            line.problem = NotAlone;
        if (!allBound || line.kind == ReturnKind::Delayed)
            line.matched = false; // a delay is listed, bound or not: it changes nothing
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
