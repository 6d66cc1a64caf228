/*
 * Runs one translated SQL statement through libpq and hands out its rows from a result held whole
 * in memory. Binding only fills m_parameters; the first step() or an exec() calls run(), which
 * sends text and values, and step() then moves m_row through m_result, where the value readers
 * look. Column questions asked while no result is held go through describe(), which has the server
 * parse the statement without running it. Column numbers pass through m_visible, so a rowid the
 * text did not ask for stays hidden. New values reach the server only with the next run, so a
 * stepped statement needs reset() before it is bound and stepped again.
 */
#include "datastore/PostgresStatement.h"

#include "core/Error.h"
#include "datastore/PostgresConnection.h"

#include <libpq-fe.h>

namespace corvane {
namespace {

// Type numbers of PostgreSQL's built-in types (pg_type.oid).
constexpr Oid BoolOid = 16;
constexpr Oid ByteaOid = 17;
constexpr Oid Int8Oid = 20;
constexpr Oid Int2Oid = 21;
constexpr Oid Int4Oid = 23;
constexpr Oid TextOid = 25;
constexpr Oid OidOid = 26;
constexpr Oid Float4Oid = 700;
constexpr Oid Float8Oid = 701;
constexpr Oid NumericOid = 1700;

} // namespace

// Sends nothing to the server, so a mistake in the SQL shows only at the first run or describe().
PostgresStatement::PostgresStatement(PostgresConnection& connection, const QString& sql)
    : m_connection(connection)
    , m_translation(PostgresDialect::translate(sql))
{
    if (m_translation.sql.trimmed().isEmpty())
        throw Error(ErrorCode::InvalidArgument, QStringLiteral("Empty SQL statement."));
    // Each parameter starts as NULL with type 0, so one that is never bound travels as NULL.
    m_parameters.resize(size_t(m_translation.parameterCount));
}

PostgresStatement::~PostgresStatement()
{
    clearResult();
    PQclear(m_description);
    // In a failed transaction the server refuses everything but a roll back, so DEALLOCATE is not
    // tried there.
    if (!m_preparedName.isEmpty() && PQtransactionStatus(m_connection.handle()) != PQTRANS_INERROR)
        PQclear(PQexec(m_connection.handle(), "DEALLOCATE " + m_preparedName));
}

PostgresStatement::Parameter& PostgresStatement::parameter(int index)
{
    // Parameters count from 1 as in SQLite: index 1 is m_parameters[0], and 0 is out of range.
    if (index < 1 || index > int(m_parameters.size())) {
        throw Error(25, QStringLiteral("column index out of range")); // SQLite's SQLITE_RANGE
    }
    return m_parameters[size_t(index - 1)];
}

void PostgresStatement::bind(int index, const QVariant& value)
{
    // Type and format are set back first, since the slot may still hold those of an earlier bytea
    // or number.
    Parameter& p = parameter(index);
    p.binary = false;
    p.type = 0;
    if (!value.isValid() || value.isNull()) {
        p.value.reset();
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        p.value = QByteArray::number(value.toLongLong());
        p.type = Int8Oid;
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        // 17 significant digits bring any double back unchanged; 0.1 travels as
        // 0.10000000000000001.
        p.value = QByteArray::number(value.toDouble(), 'g', 17);
        p.type = Float8Oid;
        break;
    case QMetaType::QByteArray:
        p.value = value.toByteArray();
        p.type = ByteaOid;
        p.binary = true;
        break;
    default:
        // Text travels untyped, so that the server compares it as the column it meets: a
        // citext column without regard to case.
        p.value = value.toString().toUtf8();
    }
}

void PostgresStatement::bindUtf8(int index, std::string_view value)
{
    Parameter& p = parameter(index);
    p.binary = false;
    p.type = 0;
    // The bytes are copied, so the caller's buffer may go before the run. An empty view is bound
    // as empty text, not as NULL.
    p.value = QByteArray(value.data(), qsizetype(value.size()));
}

void PostgresStatement::bindInt(int index, long long value)
{
    bind(index, QVariant(qlonglong(value)));
}

void PostgresStatement::clearResult()
{
    PQclear(m_result);
    m_result = nullptr;
    m_row = -1;
}

// Runs the statement afresh with the values now bound, dropping any earlier result first. If it
// fails, m_result stays null, so a later step() runs it again.
void PostgresStatement::run()
{
    clearResult();
    const int count = int(m_parameters.size());
    std::vector<const char*> values(static_cast<size_t>(count));
    std::vector<int> lengths(static_cast<size_t>(count));
    std::vector<int> formats(static_cast<size_t>(count));
    std::vector<Oid> types(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const Parameter& p = m_parameters[size_t(i)];
        // A null pointer is how libpq is told of NULL. These pointers lead into m_parameters,
        // which must not change until the call is done.
        values[size_t(i)] = p.value ? p.value->constData() : nullptr;
        lengths[size_t(i)] = p.value ? int(p.value->size()) : 0;
        // With ?1 and ?3 in the text, parameterCount is 3 but nothing refers to $2, so the server
        // could not infer its type and would refuse the statement.
        formats[size_t(i)] = p.binary ? 1 : 0;
        // A value the text never uses still needs a type the server accepts.
        types[size_t(i)] =
            m_translation.parameters.contains(i + 1) ? p.type : (p.binary ? ByteaOid : TextOid);
    }
    PGconn* conn = m_connection.handle();
    const QByteArray sql = m_translation.sql.toUtf8();
    PGresult* result = nullptr;
    ++m_runs;
    // Counts runs over the statement's whole life, as reset() leaves m_runs alone. Only the second
    // run tries to prepare; if that fails, m_preparedName stays empty and this run and later ones
    // send the full text.
    if (m_runs == 2 && m_preparedName.isEmpty()) {
        // Run again: worth a plan of its own on the server.
        m_connection.applyLockWait();
        const QByteArray name = m_connection.nextStatementName();
        PGresult* prepared =
            PQprepare(conn, name.constData(), sql.constData(), count, types.data());
        if (PQresultStatus(prepared) == PGRES_COMMAND_OK) {
            m_preparedName = name;
            m_preparedTypes = types;
        }
        PQclear(prepared);
    }
    if (!m_preparedName.isEmpty()) {
        for (int i = 0; i < count; ++i) {
            // The plan's types are fixed: a value of another kind travels as text.
            if (types[size_t(i)] != m_preparedTypes[size_t(i)])
                formats[size_t(i)] = 0;
        }
    }
    // A lock wait set since the last statement goes with this one, in the same round trip.
    if (m_connection.lockWaitPending()) {
        // A nullptr from here leaves result empty, and the ordinary calls below then run the
        // statement.
        result = m_connection.runAfterLockWait([&](PGconn* c) {
            return m_preparedName.isEmpty()
                       ? PQsendQueryParams(c, sql.constData(), count, types.data(), values.data(),
                                           lengths.data(), formats.data(), 0)
                       : PQsendQueryPrepared(c, m_preparedName.constData(), count, values.data(),
                                             lengths.data(), formats.data(), 0);
        });
    }
    // The closing 0 asks for results in text format, which value() and utf8() rely on; the sends
    // above ask the same.
    if (!result && !m_preparedName.isEmpty()) {
        result = PQexecPrepared(conn, m_preparedName.constData(), count, values.data(),
                                lengths.data(), formats.data(), 0);
    } else if (!result) {
        result = PQexecParams(conn, sql.constData(), count, types.data(), values.data(),
                              lengths.data(), formats.data(), 0);
    }
    // PGRES_COMMAND_OK is a statement without a result set, PGRES_TUPLES_OK one with, even of no
    // rows. A null result reads as a fatal error and so also ends in fail(), which throws.
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        m_connection.fail(result);
    m_connection.noteChanges(result);
    m_connection.noteRollBack(m_translation.sql);
    m_result = result;
    // Worked out once and kept over later runs; describe() may already have filled it.
    if (m_visible.empty())
        computeVisibleColumns(m_result);
}

bool PostgresStatement::step()
{
    if (!m_result)
        run();
    ++m_row;
    if (m_row < PQntuples(m_result))
        return true;
    // Held one past the last row: with two rows m_row goes 0, 1, 2 and stays at 2, so further
    // calls return false without running the statement again.
    m_row = PQntuples(m_result);
    return false;
}

void PostgresStatement::exec()
{
    // Runs even when step() already holds a result. The bound values stay, so exec() can be
    // repeated with them.
    run();
    clearResult();
}

void PostgresStatement::reset()
{
    // Values go back to NULL too, so everything must be bound again. The server-side prepared
    // statement is kept for the next run.
    clearResult();
    for (Parameter& p : m_parameters)
        p = Parameter();
}

void PostgresStatement::computeVisibleColumns(PGresult* result) const
{
    m_visible.clear();
    for (int c = 0; c < PQnfields(result); ++c) {
        if (!m_translation.mentionsRowid && qstrcmp(PQfname(result, c), "rowid") == 0)
            continue;
        m_visible.push_back(c);
    }
    // An empty m_visible means not yet worked out, so a result without columns is marked by a
    // single -1, which columnCount() turns into 0.
    if (m_visible.empty())
        m_visible.push_back(-1); // described: no columns
}

// Does nothing once a result or description is there. Otherwise it costs two round trips and can
// throw, so even columnCount() may fail on bad SQL.
void PostgresStatement::describe() const
{
    if (m_result || m_description)
        return;
    PGconn* conn = m_connection.handle();
    const QByteArray sql = m_translation.sql.toUtf8();
    std::vector<Oid> types;
    types.reserve(m_parameters.size());
    for (int i = 0; i < int(m_parameters.size()); ++i)
        types.push_back(m_translation.parameters.contains(i + 1) ? m_parameters[size_t(i)].type
                                                                 : TextOid);
    // The empty name is the server's unnamed statement, which the next unnamed one replaces, so it
    // needs no DEALLOCATE.
    PGresult* prepared = PQprepare(conn, "", sql.constData(), int(types.size()), types.data());
    if (PQresultStatus(prepared) != PGRES_COMMAND_OK)
        m_connection.fail(prepared);
    PQclear(prepared);
    PGresult* description = PQdescribePrepared(conn, "");
    if (PQresultStatus(description) != PGRES_COMMAND_OK)
        m_connection.fail(description);
    m_description = description;
    computeVisibleColumns(m_description);
}

PGresult* PostgresStatement::shape() const
{
    describe();
    return m_result ? m_result : m_description;
}

// Maps a visible column to libpq's: if the engine returns rowid and name with rowid hidden,
// m_visible is {1} and column 0 becomes 1. Gives -1 for a number out of range, which callers treat
// as no such column.
int PostgresStatement::engineColumn(int column) const
{
    shape();
    if (column < 0 || column >= int(m_visible.size()) || m_visible[size_t(column)] < 0)
        return -1;
    return m_visible[size_t(column)];
}

int PostgresStatement::columnCount() const
{
    shape();
    return m_visible.size() == 1 && m_visible[0] < 0 ? 0 : int(m_visible.size());
}

QString PostgresStatement::columnName(int column) const
{
    const int c = engineColumn(column);
    if (c < 0)
        return QString();
    PGresult* result = shape();
    const QString name = QString::fromUtf8(PQfname(result, c));
    const auto* info = m_connection.column(PQftable(result, c), PQftablecol(result, c));
    // The original spelling is used only if the server's name is its lower-case form: emailadd
    // becomes EmailAdd, while a column selected AS mail stays mail.
    return info && info->name.toLower() == name ? info->name : name;
}

QString PostgresStatement::columnDeclaredType(int column) const
{
    const int c = engineColumn(column);
    if (c < 0)
        return QString();
    PGresult* result = shape();
    const auto* info = m_connection.column(PQftable(result, c), PQftablecol(result, c));
    return info ? info->declaredType : QString();
}

QVariant PostgresStatement::value(int column) const
{
    const int c = engineColumn(column);
    // Before the first step(), after the last row and for a NULL the answer is the same invalid
    // QVariant.
    if (c < 0 || !m_result || m_row < 0 || m_row >= PQntuples(m_result) ||
        PQgetisnull(m_result, int(m_row), c))
        return QVariant();
    const char* text = PQgetvalue(m_result, int(m_row), c);
    const int length = PQgetlength(m_result, int(m_row), c);
    switch (PQftype(m_result, c)) {
    case Int2Oid:
    case Int4Oid:
    case Int8Oid:
    case OidOid:
        return QVariant(qlonglong(QByteArray(text, length).toLongLong()));
    case BoolOid:
        // The server writes booleans as t and f; they become 1 and 0, as SQLite stores them.
        return QVariant(qlonglong(text[0] == 't' ? 1 : 0));
    case Float4Oid:
    case Float8Oid:
        return QVariant(QByteArray(text, length).toDouble());
    case NumericOid: {
        // Sums and averages: whole numbers read as integers, as SQLite gives them.
        bool whole = false;
        const qlonglong number = QByteArray(text, length).toLongLong(&whole);
        // "42" gives the integer 42, "2.50" the double 2.5. A whole number too large for 64 bits
        // also falls back to a double.
        return whole ? QVariant(number) : QVariant(QByteArray(text, length).toDouble());
    }
    case ByteaOid: {
        size_t size = 0;
        // libpq allocates the decoded bytes, so they are copied into data before PQfreemem
        // releases them.
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
        const QByteArray data(reinterpret_cast<const char*>(bytes), qsizetype(size));
        PQfreemem(bytes);
        return QVariant(data);
    }
    default:
        return QVariant(QString::fromUtf8(text, length));
    }
}

// The view points into m_result: it outlives further step() calls but not reset(), exec() or the
// statement itself. NULL and empty text both give an empty view, so isNull() must tell them apart.
// A bytea column comes as the server's escaped text, not as raw bytes.
std::string_view PostgresStatement::utf8(int column) const
{
    const int c = engineColumn(column);
    if (c < 0 || !m_result || m_row < 0 || m_row >= PQntuples(m_result) ||
        PQgetisnull(m_result, int(m_row), c))
        return {};
    return std::string_view(PQgetvalue(m_result, int(m_row), c),
                            size_t(PQgetlength(m_result, int(m_row), c)));
}

// NULL, a missing row and text that is not a whole number all give 0.
long long PostgresStatement::integer(int column) const
{
    const QVariant v = value(column);
    if (v.typeId() == QMetaType::QString)
        return v.toString().toLongLong();
    return v.toLongLong();
}

// Also true when there is no current row or no such column, so it does not prove that a row was
// read.
bool PostgresStatement::isNull(int column) const
{
    const int c = engineColumn(column);
    return c < 0 || !m_result || m_row < 0 || m_row >= PQntuples(m_result) ||
           PQgetisnull(m_result, int(m_row), c);
}

} // namespace corvane
