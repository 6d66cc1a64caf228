#include "compose/BroadcastTag.h"

#include "broadcast/GroupService.h"

#include <QCryptographicHash>

namespace corvane::BroadcastTag {
namespace {

constexpr int MarkLength = 12;

} // namespace

QString of(const QString& group)
{
    if (group.isEmpty())
        return QString();
    return QString::fromLatin1(
        QCryptographicHash::hash(group.toLower().toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(MarkLength));
}

QString messageId(const QString& unique, const QString& group, const QString& domain)
{
    const QString mark = of(group);
    return (mark.isEmpty() ? unique : unique + QLatin1Char('.') + mark) + QLatin1Char('@') + domain;
}

QString groupOf(const QString& messageId)
{
    const QString local = messageId.section(QLatin1Char('@'), 0, 0);
    const QString mark = local.section(QLatin1Char('.'), -1);
    if (mark.size() != MarkLength || local.count(QLatin1Char('.')) < 2)
        return QString();
    for (const QString& group : GroupService::groupNames()) {
        if (of(group) == mark)
            return group;
    }
    return QString();
}

} // namespace corvane::BroadcastTag
