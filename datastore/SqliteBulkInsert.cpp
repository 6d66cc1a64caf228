/*
 * Writes rows through a single prepared INSERT: add() fills its parameters from left to right,
 * endRow() runs it and starts over at parameter 1.
 */
#include "datastore/SqliteBulkInsert.h"

#include "core/Error.h"
#include "datastore/DatabaseEngine.h"
#include "datastore/StatementEngine.h"

namespace corvane {
namespace {

QString insertText(const QString& table, const QStringList& columns)
{
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
        .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

} // namespace

SqliteBulkInsert::SqliteBulkInsert(DatabaseEngine& engine, const QString& table,
                                   const QStringList& columns)
    : m_insert(engine.prepare(insertText(table, columns)))
    , m_columns(int(columns.size()))
{
}

// The bytes are not copied, so the caller must keep them unchanged until endRow() has run.
void SqliteBulkInsert::add(std::string_view value)
{
    if (m_next > m_columns)
        throw Error(ErrorCode::InvalidArgument, QStringLiteral("Too many values for the row."));
    m_insert.bindUtf8(m_next++, value);
}

void SqliteBulkInsert::endRow()
{
    // m_next is the next parameter to fill, so a complete row of 3 columns leaves it at 4.
    if (m_next != m_columns + 1)
        throw Error(ErrorCode::InvalidArgument, QStringLiteral("Too few values for the row."));
    m_insert.exec();
    m_next = 1;
}

} // namespace corvane
