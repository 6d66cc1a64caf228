/*
 * Decides which broadcast a returned message belongs to, for a given recipient address. The
 * constructor checks the message's tokens and sorts out the mark of its quoted Message-ID;
 * groupOf() then tries the tokened copies first, and after them the mark, keyed or unkeyed,
 * against the address's sendlist records. The CopyTokens object is held by reference and must
 * outlive the binding.
 */
#include "returns/ReturnBinding.h"

#include "broadcast/BroadcastSql.h"
#include "compose/BroadcastTag.h"
#include "core/DateText.h"
#include "datastore/KeyedMarks.h"
#include "datastore/Statement.h"
#include "returns/ReturnClassifier.h"

namespace corvane {

ReturnBinding::ReturnBinding(const ClassifiedReturn& message, const CopyTokens& tokens)
    : m_tokens(tokens)
    , m_mark(BroadcastTag::markOf(message.originalMessageId))
    , m_keyedSince(KeyedMarks::since(BroadcastSql::db()))
{
    for (const QString& token : message.tokens) {
        for (const TokenKind kind : {TokenKind::ReturnPath, TokenKind::Unsubscribe}) {
            // A token counts for the first kind it checks as, so it adds one copy at most; one
            // that checks as neither is dropped.
            if (const auto copy = tokens.check(token, kind)) {
                m_copies << *copy;
                break;
            }
        }
    }
    if (!BroadcastTag::isKeyed(m_mark))
        m_unkeyedGroup = BroadcastTag::unkeyedGroup(m_mark);
}

QString ReturnBinding::onlyCopy() const
{
    return m_copies.size() == 1 ? m_copies.first().address : QString();
}

// The address's records in every broadcast; the index on the address makes it one look-up.
QList<ReturnBinding::Sent> ReturnBinding::sentTo(const QString& address) const
{
    QList<Sent> sent;
    Statement rows = BroadcastSql::prepare(
        QStringLiteral("SELECT broadgroup, lastupdated FROM sendlist WHERE emailadd=?"), {address});
    while (rows.step())
        sent << Sent{rows.text(0), DateText::parse(rows.text(1))};
    return sent;
}

std::optional<QString> ReturnBinding::groupOf(const QString& address) const
{
    for (const TokenedCopy& copy : m_copies) {
        if (copy.address.compare(address, Qt::CaseInsensitive) == 0)
            return copy.group;
    }
    if (m_mark.isEmpty())
        return std::nullopt;
    const QList<Sent> sent = sentTo(address);
    if (BroadcastTag::isKeyed(m_mark)) {
        // Each group the address was sent in is tried together with the address until the mark
        // fits one.
        for (const Sent& record : sent) {
            if (m_tokens.isMark(m_mark, address, record.group))
                return record.group;
        }
        return std::nullopt;
    }
    if (m_unkeyedGroup.isEmpty())
        return std::nullopt;
    bool sentInGroup = false;
    // One record at or after m_keyedSince rules the mark out, whichever group it is from, so a
    // group match counts only once all records have been seen.
    for (const Sent& record : sent) {
        // A time that cannot be read is taken for a copy sent since.
        if (!record.when.isValid() || record.when >= m_keyedSince)
            return std::nullopt;
        sentInGroup = sentInGroup || record.group.compare(m_unkeyedGroup, Qt::CaseInsensitive) == 0;
    }
    return sentInGroup ? std::optional<QString>(m_unkeyedGroup) : std::nullopt;
}

} // namespace corvane
