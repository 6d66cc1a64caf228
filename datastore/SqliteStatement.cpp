/*
 * Wraps one sqlite3_stmt: the constructor compiles the text, values are bound by 1-based index,
 * step() walks the rows and the column methods read the current one. SQLite refuses new values
 * until a statement that has been stepped is reset. exec() does that reset itself, while after a
 * loop over step() it is up to the caller. Failures are thrown as Error with SQLite's extended
 * code and message.
 */
#include "datastore/SqliteStatement.h"

#include "core/Error.h"

#include <sqlite3.h>

namespace corvane {

SqliteStatement::SqliteStatement(sqlite3* db, const QString& sql)
    : m_db(db)
{
    const QByteArray utf8 = sql.toUtf8();
    // Only the first statement of the text is compiled; what follows it is ignored. Text with
    // nothing but spaces or comments gives a null statement without an error, hence the second
    // check.
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr) !=
        SQLITE_OK) {
        fail();
    }
    if (!m_stmt)
        throw Error(ErrorCode::InvalidArgument, QStringLiteral("Empty SQL statement."));
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

void SqliteStatement::fail() const
{
    throw Error(sqlite3_extended_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)));
}

void SqliteStatement::bind(int index, const QVariant& value)
{
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // bytes ends with this block, so SQLite has to take its own copy.
            rc = sqlite3_bind_blob64(m_stmt, index, bytes.constData(), bytes.size(),
                                     SQLITE_TRANSIENT);
            break;
        }
        // Other types, dates among them, are stored as the text QVariant makes of them.
        default: {
            const QByteArray utf8 = value.toString().toUtf8();
            rc = sqlite3_bind_text64(m_stmt, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
        }
        }
    }
    if (rc != SQLITE_OK)
        fail();
}

void SqliteStatement::bindUtf8(int index, std::string_view value)
{
    // A null pointer would bind NULL, so a view without data is bound as empty text. SQLITE_STATIC
    // skips the copy, which is why the bytes must stay in place until the run is over.
    if (sqlite3_bind_text64(m_stmt, index, value.data() ? value.data() : "", value.size(),
                            SQLITE_STATIC, SQLITE_UTF8) != SQLITE_OK) {
        fail();
    }
}

void SqliteStatement::bindInt(int index, long long value)
{
    if (sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK)
        fail();
}

int SqliteStatement::parameterCount() const
{
    return sqlite3_bind_parameter_count(m_stmt);
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Leave the statement reusable for a later reset; report the engine's error.
    const Error error(sqlite3_extended_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)));
    sqlite3_reset(m_stmt);
    throw error;
}

void SqliteStatement::exec()
{
    // Rows are discarded. The reset keeps the bindings, so a parameter that is not bound again has
    // the same value in the next run.
    while (step()) {
    }
    sqlite3_reset(m_stmt);
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString SqliteStatement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

QString SqliteStatement::columnDeclaredType(int column) const
{
    const char* type = sqlite3_column_decltype(m_stmt, column);
    return type ? QString::fromUtf8(type) : QString();
}

QVariant SqliteStatement::value(int column) const
{
    // Goes by the type of the value in this row, not by the column's declared type.
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_stmt, column)));
    }
    case SQLITE_NULL:
        return QVariant();
    default: {
        const std::string_view text = utf8(column);
        return QVariant(QString::fromUtf8(text.data(), qsizetype(text.size())));
    }
    }
}

std::string_view SqliteStatement::utf8(int column) const
{
    // Text first, byte count second, as the first call may convert the value: the integer 42
    // becomes 2 bytes. NULL gives a view with a null data pointer and empty text does not;
    // Statement::text() relies on that difference.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    if (!data)
        return {};
    return std::string_view(data, std::size_t(sqlite3_column_bytes(m_stmt, column)));
}

long long SqliteStatement::integer(int column) const
{
    // NULL reads as 0; isNull() tells the two apart.
    return sqlite3_column_int64(m_stmt, column);
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

} // namespace corvane
