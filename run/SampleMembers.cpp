#include "run/SampleMembers.h"

#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"
#include "run/MemberCursor.h"

#include <QStringList>

namespace corvane::SampleMembers {
namespace {

std::optional<MemberFields> one(const QString& where, const QString& order,
                                const QStringList& binds)
{
    Statement statement = Connections_DB::gConnection().prepare(
        MemberCursor::memberColumns() +
        QStringLiteral(" FROM Emails e WHERE %1 ORDER BY %2 LIMIT 1").arg(where, order));
    for (int i = 0; i < binds.size(); ++i)
        statement.bindText(i + 1, binds.at(i));
    if (!statement.step())
        return std::nullopt;
    return MemberCursor::readRow(statement).fields;
}

} // namespace

std::optional<MemberFields> first(const QString& list)
{
    return one(QStringLiteral("e.List_ID=?1"), QStringLiteral("e.rowid"), {list});
}

std::optional<MemberFields> withAddress(const QString& list, const QString& address)
{
    return one(QStringLiteral("e.List_ID=?1 AND e.EmailAdd=?2"), QStringLiteral("e.rowid"),
               {list, address.trimmed()});
}

std::optional<MemberFields> longest(const QString& list)
{
    QStringList lengths;
    for (const QString& field : MessageMerge::fieldNames())
        lengths << QStringLiteral("coalesce(length(e.%1), 0)").arg(field);
    return one(QStringLiteral("e.List_ID=?1"),
               QStringLiteral("%1 DESC, e.rowid").arg(lengths.join(QStringLiteral(" + "))), {list});
}

} // namespace corvane::SampleMembers
