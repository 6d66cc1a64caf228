#include "datastore/PostgresCopyIn.h"

#include "core/Error.h"
#include "datastore/PostgresConnection.h"

#include <QRegularExpression>
#include <libpq-fe.h>

namespace corvane {
namespace {

// Rows are sent in pieces of about this size: large enough that the round trips vanish,
// small enough that memory stays flat.
constexpr std::size_t PieceBytes = 256 * 1024;

// The table or column name as a quoted PostgreSQL identifier, folded to lower case as the
// schema stores unquoted names. Only plain names are accepted: they come from the program.
QByteArray identifier(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(name).hasMatch()) {
        throw Error(ErrorCode::InvalidArgument,
                    QStringLiteral("'%1' is not a plain table or column name.").arg(name));
    }
    return '"' + name.toLower().toUtf8() + '"';
}

} // namespace

PostgresCopyIn::PostgresCopyIn(PostgresConnection& connection, const QString& table,
                               const QStringList& columns)
    : m_connection(connection)
    , m_columns(int(columns.size()))
{
    QByteArray sql = "COPY " + identifier(table) + " (";
    for (qsizetype i = 0; i < columns.size(); ++i)
        sql += (i ? "," : "") + identifier(columns[i]);
    sql += ") FROM STDIN";
    connection.applyLockWait();
    PGresult* result = PQexec(connection.handle(), sql.constData());
    if (PQresultStatus(result) != PGRES_COPY_IN)
        connection.fail(result);
    PQclear(result);
    m_open = true;
    m_buffer.reserve(PieceBytes + 64 * 1024);
}

PostgresCopyIn::~PostgresCopyIn()
{
    if (m_open)
        abandon();
}

void PostgresCopyIn::escapeInto(std::string& out, std::string_view value)
{
    std::size_t plainFrom = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        const char* escaped = nullptr;
        switch (c) {
        case '\\':
            escaped = "\\\\";
            break;
        case '\t':
            escaped = "\\t";
            break;
        case '\n':
            escaped = "\\n";
            break;
        case '\r':
            escaped = "\\r";
            break;
        case '\0':
            throw Error(ErrorCode::InvalidArgument,
                        QStringLiteral("A text value holds a NUL character."));
        default:
            continue;
        }
        out.append(value.substr(plainFrom, i - plainFrom));
        out.append(escaped);
        plainFrom = i + 1;
    }
    out.append(value.substr(plainFrom));
}

void PostgresCopyIn::add(std::string_view value)
{
    if (m_next == m_columns)
        throw Error(ErrorCode::InvalidArgument, QStringLiteral("Too many values for the row."));
    if (m_next++ > 0)
        m_buffer += '\t';
    escapeInto(m_buffer, value);
}

void PostgresCopyIn::endRow()
{
    if (m_next != m_columns)
        throw Error(ErrorCode::InvalidArgument, QStringLiteral("Too few values for the row."));
    m_buffer += '\n';
    m_next = 0;
    if (m_buffer.size() >= PieceBytes)
        send();
}

void PostgresCopyIn::send()
{
    if (m_buffer.empty())
        return;
    if (PQputCopyData(m_connection.handle(), m_buffer.data(), int(m_buffer.size())) != 1) {
        // The connection failed; what the server said comes with the end of the copy.
        m_buffer.clear();
        finish();
        throw Error(1, QStringLiteral("The rows could not be sent to the database server."));
    }
    m_buffer.clear();
}

void PostgresCopyIn::finish()
{
    if (!m_open)
        return;
    if (m_next != 0)
        throw Error(ErrorCode::InvalidArgument, QStringLiteral("The last row is unfinished."));
    send();
    m_open = false;
    PGconn* conn = m_connection.handle();
    PQputCopyEnd(conn, nullptr);
    PGresult* failed = nullptr;
    while (PGresult* result = PQgetResult(conn)) {
        if (PQresultStatus(result) != PGRES_COMMAND_OK && !failed) {
            failed = result;
            continue;
        }
        m_connection.noteChanges(result);
        PQclear(result);
    }
    if (failed)
        m_connection.fail(failed);
}

void PostgresCopyIn::abandon()
{
    // The server throws the rows away and fails the transaction, which the caller rolls back.
    m_open = false;
    PGconn* conn = m_connection.handle();
    PQputCopyEnd(conn, "The rows were abandoned.");
    while (PGresult* result = PQgetResult(conn))
        PQclear(result);
}

} // namespace corvane
