#pragma once

// Small helpers shared by the list tests: read lists and members back (support/TestData
// builds them).
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"
#include "lists/ListCatalog.h"
#include "lists/MemberService.h"
#include "support/TestData.h"

#include <QString>
#include <QStringList>

namespace corvane::test {

/// Rows of a query as "a|b|c" texts (NULL shown as "<null>").
inline QStringList rowsOf(const QString& sql)
{
    Statement rows = Connections_DB::gConnection().prepare(sql);
    QStringList result;
    while (rows.step()) {
        QStringList values;
        for (int i = 0; i < rows.columnCount(); ++i)
            values << (rows.isNull(i) ? QStringLiteral("<null>") : rows.text(i));
        result << values.join(QLatin1Char('|'));
    }
    return result;
}

/// The addresses of a list in the order added.
inline QStringList addressesOf(const QString& list)
{
    return rowsOf(QStringLiteral("SELECT ifnull(EmailAdd,'<null>') FROM Emails WHERE List_ID=%1 "
                                 "ORDER BY rowid")
                      .arg(Connections_DB::Quote(list)));
}

inline long long countOf(const QString& sql)
{
    return Connections_DB::gConnection().scalar(sql).toLongLong();
}

} // namespace corvane::test
