/*
 * Puts marks into Message-IDs and reads them back. markOf recovers what messageId put in as long
 * as the unique part has a dot and the mark has none. isKeyed judges by form alone, while
 * unkeyedGroup compares against this database's groups.
 */
#include "compose/BroadcastTag.h"

#include "broadcast/CopyTokens.h"
#include "broadcast/GroupService.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace corvane::BroadcastTag {
namespace {

constexpr int UnkeyedLength = 12;

} // namespace

QString messageId(const QString& unique, const QString& mark, const QString& domain)
{
    return (mark.isEmpty() ? unique : unique + QLatin1Char('.') + mark) + QLatin1Char('@') + domain;
}

QString markOf(const QString& messageId)
{
    const QString local = messageId.section(QLatin1Char('@'), 0, 0);
    if (local.count(QLatin1Char('.')) < 2)
        return QString();
    return local.section(QLatin1Char('.'), -1);
}

bool isKeyed(const QString& mark)
{
    static const QRegularExpression shape(
        QStringLiteral("^[A-Za-z2-7]{%1}$").arg(CopyTokens::MarkLength));
    return shape.match(mark).hasMatch();
}

QString unkeyedMark(const QString& group)
{
    if (group.isEmpty())
        return QString();
    return QString::fromLatin1(
        QCryptographicHash::hash(group.toLower().toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(UnkeyedLength));
}

QString unkeyedGroup(const QString& mark)
{
    if (mark.size() != UnkeyedLength)
        return QString();
    // A hash cannot be turned back, so each group's mark is computed until one matches.
    for (const QString& group : GroupService::groupNames()) {
        if (unkeyedMark(group) == mark)
            return group;
    }
    return QString();
}

} // namespace corvane::BroadcastTag
