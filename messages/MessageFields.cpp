/*
 * Gives the names of the fields a message can hold and writes a name as its token.
 */
#include "messages/MessageFields.h"

#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"

namespace corvane::MessageFields {

QStringList names()
{
    // LIMIT 0 fetches no member, yet the statement still knows its columns.
    Statement columns =
        Connections_DB::gConnection().prepare(QStringLiteral("SELECT * FROM Emails LIMIT 0"));
    QStringList result;
    for (int i = 0; i < columns.columnCount(); ++i)
        result << columns.columnName(i);
    return result;
}

QString token(const QString& name)
{
    return QStringLiteral("<<") + name + QStringLiteral(">>");
}

} // namespace corvane::MessageFields
