/*
 * Turns a query into a COPY whose rows are pulled from the connection one at a time. Bound values
 * are held until the first step() or columnCount(), which sends them and opens the copy. Each
 * step() then decodes one row into shared buffers, and the field readers look into those until the
 * next row replaces them. The state goes from Ready through Copying to Done, and leaving Copying
 * early or at the end drains the connection so it can take another command. reset() makes the
 * statement Ready again.
 */
#include "datastore/PostgresCopyOut.h"

#include "core/Error.h"
#include "datastore/PostgresConnection.h"

#include <QRegularExpression>
#include <libpq-fe.h>

namespace corvane {
namespace {

QByteArray settingName(int index)
{
    return "corvane.copy_" + QByteArray::number(index);
}

// The query with each parameter $N read from its setting instead.
QByteArray withSettings(const QString& sql)
{
    static const QRegularExpression marker(QStringLiteral("\\$(\\d+)"));
    QString text = sql;
    // The name must match settingName(). The digits are taken as a whole, so $12 reads
    // corvane.copy_12, not copy_1 followed by a 2.
    text.replace(marker, QStringLiteral("current_setting('corvane.copy_\\1')::citext"));
    return text.toUtf8();
}

char unescaped(char c)
{
    switch (c) {
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'v':
        return '\v';
    default:
        return c; // a backslash, or a character escaped for no reason
    }
}

} // namespace

PostgresCopyOut::PostgresCopyOut(PostgresConnection& connection, const QString& sql)
    : m_connection(connection)
    , m_translation(PostgresDialect::translate(sql))
{
    if (m_translation.sql.trimmed().isEmpty())
        throw Error(ErrorCode::InvalidArgument, QStringLiteral("Empty SQL statement."));
    m_parameters.resize(size_t(m_translation.parameterCount));
}

PostgresCopyOut::~PostgresCopyOut()
{
    abandon();
}

// Indexes count from 1: with two parameters, 1 and 2 are accepted, while 0 and 3 throw.
std::optional<QByteArray>& PostgresCopyOut::parameter(int index)
{
    if (index < 1 || index > int(m_parameters.size()))
        throw Error(25, QStringLiteral("column index out of range")); // SQLite's SQLITE_RANGE
    return m_parameters[size_t(index - 1)];
}

void PostgresCopyOut::bind(int index, const QVariant& value)
{
    std::optional<QByteArray>& p = parameter(index);
    // A null leaves the parameter as if never bound, and start() refuses it.
    if (!value.isValid() || value.isNull())
        p.reset();
    else
        p = value.toString().toUtf8();
}

void PostgresCopyOut::bindUtf8(int index, std::string_view value)
{
    parameter(index) = QByteArray(value.data(), qsizetype(value.size()));
}

void PostgresCopyOut::bindInt(int index, long long value)
{
    parameter(index) = QByteArray::number(value);
}

// The state changes only at the end, so a failure on the way leaves the statement Ready and the
// next step() starts over.
void PostgresCopyOut::start()
{
    m_connection.applyLockWait();
    PGconn* conn = m_connection.handle();
    for (int i = 0; i < int(m_parameters.size()); ++i) {
        if (!m_parameters[size_t(i)]) {
            throw Error(ErrorCode::InvalidArgument,
                        QStringLiteral("A streamed query takes no NULL values."));
        }
        const QByteArray name = settingName(i + 1);
        const char* values[] = {name.constData(), m_parameters[size_t(i)]->constData()};
        // The false makes the setting last for the session. Outside a transaction block, a setting
        // local to its transaction would be gone before the COPY runs.
        PGresult* set = PQexecParams(conn, "SELECT set_config($1, $2, false)", 2, nullptr, values,
                                     nullptr, nullptr, 0);
        if (PQresultStatus(set) != PGRES_TUPLES_OK)
            m_connection.fail(set);
        PQclear(set);
    }
    const QByteArray sql = "COPY (" + withSettings(m_translation.sql) + ") TO STDOUT";
    PGresult* result = PQexec(conn, sql.constData());
    if (PQresultStatus(result) != PGRES_COPY_OUT)
        m_connection.fail(result);
    m_columns = PQnfields(result);
    PQclear(result);
    m_state = State::Copying;
}

// The row ab, tab, \N, tab, c\td gives values "abNc", a tab and "d", with ends 2, 3, 6 and only
// the second field null. The N stays in values, so nulls must be checked first. An empty row gives
// one empty field.
void PostgresCopyOut::splitRow(std::string_view row, std::string& values,
                               std::vector<std::size_t>& ends, std::vector<bool>& nulls)
{
    values.clear();
    ends.clear();
    nulls.clear();
    std::size_t fieldStart = 0; // where the field's raw text begins in row
    std::size_t position = 0;
    for (;;) {
        const std::size_t special = row.find_first_of("\t\\", position);
        const std::size_t stop = special == std::string_view::npos ? row.size() : special;
        values.append(row.substr(position, stop - position));
        if (stop == row.size() || row[stop] == '\t') {
            // The raw text is compared, not the decoded one: a real text \N arrives as \\N and
            // decodes to the same two characters.
            nulls.push_back(row.substr(fieldStart, stop - fieldStart) == "\\N");
            ends.push_back(values.size());
            if (stop == row.size())
                return;
            position = fieldStart = stop + 1;
        } else if (stop + 1 < row.size()) {
            values += unescaped(row[stop + 1]);
            position = stop + 2;
        } else {
            values += '\\';
            position = stop + 1;
        }
    }
}

bool PostgresCopyOut::step()
{
    if (m_state == State::Ready)
        start();
    m_onRow = false;
    if (m_state == State::Done)
        return false;
    char* row = nullptr;
    const int length = PQgetCopyData(m_connection.handle(), &row, 0);
    // Both the normal end and a failure are negative; finishCopy() tells them apart by the results
    // that follow.
    if (length < 0) {
        finishCopy();
        return false;
    }
    std::string_view text(row, std::size_t(length));
    if (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    splitRow(text, m_values, m_ends, m_nulls);
    PQfreemem(row);
    m_onRow = true;
    return true;
}

void PostgresCopyOut::finishCopy()
{
    // Set before anything can throw, so after an error step() returns false and the destructor has
    // nothing to cancel.
    m_state = State::Done;
    PGresult* failed = nullptr;
    // Reads until there is no result left, as libpq takes no new command before that. The first
    // failure is kept and thrown once the connection is drained.
    while (PGresult* result = PQgetResult(m_connection.handle())) {
        if (PQresultStatus(result) != PGRES_COMMAND_OK && !failed)
            failed = result;
        else
            PQclear(result);
    }
    if (failed)
        m_connection.fail(failed);
}

void PostgresCopyOut::abandon()
{
    if (m_state != State::Copying)
        return;
    PGconn* conn = m_connection.handle();
    // Asks the server to stop sending; what is already on its way is read and dropped.
    if (PGcancel* cancel = PQgetCancel(conn)) {
        char reason[256];
        PQcancel(cancel, reason, int(sizeof reason));
        PQfreeCancel(cancel);
    }
    char* row = nullptr;
    // Runs even if the cancel request failed; then the remaining rows are all read here.
    while (PQgetCopyData(conn, &row, 0) > 0)
        PQfreemem(row);
    m_state = State::Done;
    while (PGresult* result = PQgetResult(conn))
        PQclear(result);
}

void PostgresCopyOut::exec()
{
    while (step()) {
    }
}

// Bound values are dropped as well, so every parameter must be bound again before the next run.
void PostgresCopyOut::reset()
{
    abandon();
    m_state = State::Ready;
    m_onRow = false;
    for (auto& p : m_parameters)
        p.reset();
}

int PostgresCopyOut::columnCount() const
{
    // The count comes with the server's answer to COPY, so asking early runs the query: parameters
    // must be bound by then, and errors can be thrown here.
    if (m_state == State::Ready)
        const_cast<PostgresCopyOut*>(this)->start();
    return m_columns;
}

bool PostgresCopyOut::hasField(int column) const
{
    return m_onRow && column >= 0 && column < int(m_ends.size());
}

std::string_view PostgresCopyOut::utf8(int column) const
{
    // NULL, an empty text and a column out of range all give an empty view; isNull() separates the
    // empty text from the others.
    if (!hasField(column) || m_nulls[size_t(column)])
        return {};
    // With ends 2, 3, 6, column 2 starts at 3 and is 3 bytes long.
    const std::size_t begin = column == 0 ? 0 : m_ends[size_t(column - 1)];
    return std::string_view(m_values).substr(begin, m_ends[size_t(column)] - begin);
}

QVariant PostgresCopyOut::value(int column) const
{
    if (isNull(column))
        return QVariant();
    const std::string_view text = utf8(column);
    return QVariant(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

long long PostgresCopyOut::integer(int column) const
{
    const std::string_view text = utf8(column);
    // A NULL or a text that is not a whole number gives 0.
    return QByteArray(text.data(), qsizetype(text.size())).toLongLong();
}

bool PostgresCopyOut::isNull(int column) const
{
    return !hasField(column) || m_nulls[size_t(column)];
}

} // namespace corvane
