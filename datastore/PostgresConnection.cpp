#include "datastore/PostgresConnection.h"

#include "core/Error.h"
#include "datastore/DatabaseLocation.h"
#include "datastore/DatabasePassword.h"
#include "datastore/PostgresCopyIn.h"
#include "datastore/PostgresCopyOut.h"
#include "datastore/PostgresStatement.h"
#include "datastore/SqlFunctions.h"

#include <libpq-fe.h>

#include <QByteArray>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace corvane {
namespace {

void ignoreNotice(void*, const char*) {}

// SQLite's numbers for the conditions the services look for; everything else is a plain
// failure (1) with PostgreSQL's message.
long long errorNumber(const char* state)
{
    const QByteArray code(state ? state : "");
    if (code == "23505")
        return 2067; // a unique value is taken
    if (code.startsWith("23"))
        return 19; // another constraint
    if (code == "55P03" || code == "40P01" || code == "40001" || code == "57014")
        return 5; // another connection held a lock too long
    if (code.startsWith("08"))
        return ErrorCode::DatabaseOpen;
    return 1;
}

QString messageOf(const PGresult* result, const PGconn* conn)
{
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    QString text = QString::fromUtf8(primary ? primary : PQerrorMessage(conn)).trimmed();
    return text.isEmpty() ? QStringLiteral("The database server did not answer.") : text;
}

// The password is handed to libpq as a parameter of its own after the URL (a later parameter
// wins), never written into a connection string that could end up in a message.
PGconn* connectWith(const QString& url, const QString& password)
{
    QByteArray target = url.toUtf8();
    QByteArray secret = password.toUtf8();
    const char* keywords[] = {"dbname", password.isEmpty() ? nullptr : "password", nullptr};
    const char* values[] = {target.constData(), secret.constData(), nullptr};
    PGconn* conn = PQconnectdbParams(keywords, values, 1);
    secret.fill('\0');
    target.fill('\0');
    return conn;
}

enum class Refusal { None, PasswordMissing, PasswordWrong };

// Why the server turned a failed connection away, as far as the password goes. libpq tells
// a missing password itself; a refused one only by the server's message.
Refusal refusalOf(PGconn* conn)
{
    if (PQconnectionNeedsPassword(conn))
        return Refusal::PasswordMissing;
    if (PQconnectionUsedPassword(conn) &&
        QByteArray(PQerrorMessage(conn)).contains("password authentication failed"))
        return Refusal::PasswordWrong;
    return Refusal::None;
}

Error openingError(const QString& url, const QString& reason, Refusal refusal)
{
    switch (refusal) {
    case Refusal::PasswordMissing:
        return Error(ErrorCode::DatabasePassword,
                     QStringLiteral("The database %1 needs a password, and none is known (%2).")
                         .arg(DatabaseLocation::serverDatabase(url), reason));
    case Refusal::PasswordWrong:
        return Error(ErrorCode::DatabasePassword,
                     QStringLiteral("The database %1 refused the password (%2).")
                         .arg(DatabaseLocation::serverDatabase(url), reason));
    case Refusal::None:
        break;
    }
    return Error(ErrorCode::DatabaseOpen, QStringLiteral("The database %1 cannot be opened (%2).")
                                              .arg(DatabaseLocation::withoutPassword(url), reason));
}

[[noreturn]] void malformed()
{
    // libpq's own words would quote the part it could not read, which may be a piece of the
    // password: none of them is shown, nor the URL.
    throw Error(ErrorCode::DatabaseOpen,
                QStringLiteral("The PostgreSQL database URL is malformed. If its password holds "
                               "any of the characters @ : / ? # & %, write each one "
                               "percent-encoded (for example / as %2F and @ as %40)."));
}

bool isPortList(const QString& ports)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]*(,[0-9]*)*$"));
    return digits.match(ports).hasMatch();
}

// Refuses a URL that libpq cannot read or reads otherwise than it is written: a password
// with "/", "?", "#" or "@" not percent-encoded makes libpq take part of it for the host,
// the port or the database, and then name that part in its messages.
void checkUrl(const QString& url)
{
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(url.toUtf8().constData(), &error);
    if (!options) {
        PQfreemem(error);
        malformed();
    }
    QString password;
    QString port;
    for (const PQconninfoOption* option = options; option->keyword; ++option) {
        if (!option->val)
            continue;
        if (qstrcmp(option->keyword, "password") == 0)
            password = QString::fromUtf8(option->val);
        else if (qstrcmp(option->keyword, "port") == 0)
            port = QString::fromUtf8(option->val);
    }
    PQconninfoFree(options);
    const QString written = DatabaseLocation::writtenPassword(url);
    if ((!written.isEmpty() && written != password) || !isPortList(port))
        malformed();
}

} // namespace

PostgresConnection::PostgresConnection(const QString& location)
{
    const QString url = DatabaseLocation::normalised(location);
    checkUrl(url);
    m_conn = connectWith(url, QString());
    // Only a password failure is worth a second attempt, and only with a stored password.
    if (PQstatus(m_conn) != CONNECTION_OK && refusalOf(m_conn) != Refusal::None) {
        const QString stored = DatabasePassword::stored(url);
        if (!stored.isEmpty()) {
            PQfinish(m_conn);
            m_conn = connectWith(url, stored);
        }
    }
    finishOpening(url);
}

PostgresConnection::PostgresConnection(const QString& location, const QString& password)
{
    const QString url = DatabaseLocation::normalised(location);
    checkUrl(url);
    m_conn = connectWith(url, password);
    finishOpening(url);
}

void PostgresConnection::finishOpening(const QString& url)
{
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const QString reason = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        const Refusal refusal = refusalOf(m_conn);
        PQfinish(m_conn);
        m_conn = nullptr;
        throw openingError(url, reason, refusal);
    }
    PQsetNoticeProcessor(m_conn, ignoreNotice, nullptr);
    PQsetClientEncoding(m_conn, "UTF8");
    execNative(QStringLiteral("SET client_min_messages = warning"));
    setLockWait(m_lockWait);
}

PostgresConnection::~PostgresConnection()
{
    PQfinish(m_conn);
}

void PostgresConnection::fail(PGresult* result) const
{
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const Error error(errorNumber(state), messageOf(result, m_conn));
    PQclear(result);
    m_appliedLockWait = -1;
    throw error;
}

void PostgresConnection::noteChanges(PGresult* result)
{
    const char* tuples = PQcmdTuples(result);
    if (tuples && *tuples)
        m_changes = QByteArray(tuples).toLongLong();
}

void PostgresConnection::execNative(const QString& sql)
{
    applyLockWait();
    PGresult* result = PQexec(m_conn, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(result);
    noteChanges(result);
    PQclear(result);
    noteRollBack(sql);
}

void PostgresConnection::exec(const QString& sql)
{
    execNative(PostgresDialect::translate(sql).sql);
}

void PostgresConnection::execQuietly(const QString& sql)
{
    try {
        applyLockWait();
    } catch (const Error&) {
        // quiet: the statement runs all the same
    }
    PQclear(PQexec(m_conn, PostgresDialect::translate(sql).sql.toUtf8().constData()));
}

std::unique_ptr<StatementEngine> PostgresConnection::prepare(const QString& sql)
{
    return std::make_unique<PostgresStatement>(*this, sql);
}

std::unique_ptr<StatementEngine> PostgresConnection::prepareStreaming(const QString& sql)
{
    return std::make_unique<PostgresCopyOut>(*this, sql);
}

std::unique_ptr<BulkInsert> PostgresConnection::bulkInsert(const QString& table,
                                                           const QStringList& columns)
{
    return std::make_unique<PostgresCopyIn>(*this, table, columns);
}

QByteArray PostgresConnection::nextStatementName()
{
    return "corvane_" + QByteArray::number(++m_statements);
}

void PostgresConnection::begin()
{
    execNative(QStringLiteral("BEGIN"));
}

void PostgresConnection::commit()
{
    // PostgreSQL answers COMMIT of a transaction that an error ended with a silent roll back;
    // the caller must hear of it.
    if (PQtransactionStatus(m_conn) == PQTRANS_INERROR) {
        PQclear(PQexec(m_conn, "ROLLBACK"));
        m_appliedLockWait = -1;
        throw Error(1, QStringLiteral("The transaction was rolled back after an earlier failure "
                                      "inside it."));
    }
    execNative(QStringLiteral("COMMIT"));
}

void PostgresConnection::rollback()
{
    if (inTransaction()) {
        PQclear(PQexec(m_conn, "ROLLBACK"));
        m_appliedLockWait = -1; // a SET inside the transaction is undone with it
    }
}

bool PostgresConnection::inTransaction() const
{
    const PGTransactionStatusType status = PQtransactionStatus(m_conn);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

void PostgresConnection::setLockWait(int milliseconds)
{
    // A record that waits briefly for other writers sets the wait before it and back after;
    // sent at once, that would be two more round trips for every record.
    m_lockWait = std::max(0, milliseconds);
}

void PostgresConnection::applyLockWait()
{
    // In a transaction that an error ended nothing runs but a roll back, which undoes the SETs
    // it reaches anyway: the wait waits for the statement after it.
    if (!lockWaitPending() || PQtransactionStatus(m_conn) == PQTRANS_INERROR)
        return;
    const QByteArray sql = "SET lock_timeout = " + QByteArray::number(m_lockWait);
    PGresult* result = PQexec(m_conn, sql.constData());
    if (PQresultStatus(result) != PGRES_COMMAND_OK)
        fail(result);
    PQclear(result);
    m_appliedLockWait = m_lockWait;
}

void PostgresConnection::noteRollBack(const QString& sql)
{
    // ROLLBACK, or ROLLBACK TO a savepoint: a SET made since is undone.
    if (QStringView(sql).trimmed().startsWith(QLatin1String("ROLLBACK"), Qt::CaseInsensitive))
        m_appliedLockWait = -1;
}

PGresult* PostgresConnection::runAfterLockWait(const std::function<int(PGconn*)>& send)
{
    if (PQtransactionStatus(m_conn) == PQTRANS_INERROR)
        return nullptr; // see applyLockWait
    if (PQenterPipelineMode(m_conn) != 1) {
        applyLockWait();
        return nullptr;
    }
    const QByteArray set = "SET lock_timeout = " + QByteArray::number(m_lockWait);
    const bool sent =
        PQsendQueryParams(m_conn, set.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
        send(m_conn) == 1;
    PQpipelineSync(m_conn);
    // The results up to the sync point: the SET's and the statement's (or the statement's
    // "aborted" when the SET failed), each followed by a null.
    std::vector<PGresult*> results;
    for (int nulls = 0; nulls < 2;) {
        PGresult* result = PQgetResult(m_conn);
        if (!result) {
            if (PQstatus(m_conn) == CONNECTION_BAD)
                break;
            ++nulls;
            continue;
        }
        nulls = 0;
        if (PQresultStatus(result) == PGRES_PIPELINE_SYNC) {
            PQclear(result);
            break;
        }
        results.push_back(result);
    }
    PQexitPipelineMode(m_conn);
    if (!sent || results.size() != 2 || PQresultStatus(results[0]) != PGRES_COMMAND_OK) {
        PGresult* first = results.empty() ? nullptr : results[0];
        for (std::size_t i = 1; i < results.size(); ++i)
            PQclear(results[i]);
        fail(first);
    }
    PQclear(results[0]);
    const ExecStatusType status = PQresultStatus(results[1]);
    // A statement that failed took the SET of its transaction with it.
    m_appliedLockWait = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK ? m_lockWait : -1;
    return results[1];
}

bool PostgresConnection::isLockedOut(const Error& error) const
{
    return error.number() == 5;
}

bool PostgresConnection::isEmpty()
{
    auto count = prepare(QStringLiteral(
        "SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'v', 'm', 'p', 'f')"));
    return count->step() && count->integer(0) == 0;
}

int PostgresConnection::schemaVersion()
{
    auto exists = prepare(QStringLiteral("SELECT to_regclass('corvane_schema') IS NOT NULL"));
    if (!exists->step() || exists->utf8(0) != "t")
        return 0;
    auto version = prepare(QStringLiteral("SELECT max(version) FROM corvane_schema"));
    return version->step() ? int(version->integer(0)) : 0;
}

void PostgresConnection::setSchemaVersion(int version)
{
    execNative(QStringLiteral("DELETE FROM corvane_schema"));
    execNative(QStringLiteral("INSERT INTO corvane_schema (version) VALUES (%1)").arg(version));
}

void PostgresConnection::prepareSchema()
{
    // citext makes text compare without regard to case; yes/no columns hold 0 or 1, as the
    // program writes and reads them on SQLite.
    execNative(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
    execNative(QStringLiteral(
        "DO $corvane$BEGIN IF to_regtype('yesno') IS NULL THEN CREATE DOMAIN yesno AS smallint; "
        "END IF; END$corvane$"));
    execNative(QStringLiteral("CREATE TABLE IF NOT EXISTS corvane_schema (version integer)"));
    for (const QString& definition : SqlFunctions::postgresDefinitions())
        execNative(definition);
}

void PostgresConnection::createScratchCopy(const QString& table)
{
    dropScratchCopy(table);
    const QString name = table.toLower();
    auto exists = prepare(QStringLiteral(
        "SELECT quote_ident(current_schema()) || '.' || quote_ident(?1) WHERE "
        "to_regclass(quote_ident(current_schema()) || '.' || quote_ident(?1)) IS NOT NULL"));
    exists->bind(1, name);
    if (!exists->step() || exists->isNull(0)) {
        throw Error(
            ErrorCode::InvalidArgument,
            QStringLiteral("The scratch table '%1' is missing from the database.").arg(table));
    }
    const QString permanent = QString::fromUtf8(exists->utf8(0));
    execNative(QStringLiteral("CREATE TEMP TABLE \"%1\" (LIKE %2 INCLUDING DEFAULTS INCLUDING "
                              "COMMENTS)")
                   .arg(name, permanent));
}

QStringList PostgresConnection::tables()
{
    QStringList names;
    auto query = prepare(QStringLiteral(
        "SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE "
        "n.nspname = current_schema() AND c.relkind = 'r' AND c.relname <> 'corvane_schema' "
        "ORDER BY c.oid"));
    while (query->step())
        names << QString::fromUtf8(query->utf8(0));
    return names;
}

void PostgresConnection::dropScratchCopy(const QString& table)
{
    PQclear(PQexec(m_conn, QStringLiteral("DROP TABLE IF EXISTS pg_temp.\"%1\"")
                               .arg(table.toLower())
                               .toUtf8()
                               .constData()));
}

const PostgresConnection::ColumnInfo* PostgresConnection::column(unsigned table, int column)
{
    if (table == 0 || column <= 0)
        return nullptr;
    auto found = m_columns.find(table);
    if (found == m_columns.end()) {
        const QByteArray oid = QByteArray::number(table);
        const char* values[] = {oid.constData()};
        PGresult* result = PQexecParams(
            m_conn,
            "SELECT a.attnum, a.attname, col_description(a.attrelid, a.attnum), "
            "format_type(a.atttypid, NULL), c.relname FROM pg_attribute a JOIN pg_class c ON "
            "c.oid = a.attrelid WHERE a.attrelid = $1::oid AND a.attnum > 0",
            1, nullptr, values, nullptr, nullptr, 0);
        if (PQresultStatus(result) != PGRES_TUPLES_OK) {
            PQclear(result); // inside a failed transaction: no names to offer
            return nullptr;
        }
        std::vector<ColumnInfo> columns;
        for (int r = 0; r < PQntuples(result); ++r) {
            const int number = atoi(PQgetvalue(result, r, 0));
            if (number > int(columns.size()))
                columns.resize(size_t(number));
            ColumnInfo& info = columns[size_t(number - 1)];
            info.table = QString::fromUtf8(PQgetvalue(result, r, 4));
            info.name = QString::fromUtf8(PQgetvalue(result, r, 1));
            info.declaredType = QString::fromUtf8(PQgetvalue(result, r, 3));
            QString name, declared;
            if (PostgresDialect::readColumnComment(QString::fromUtf8(PQgetvalue(result, r, 2)),
                                                   name, declared) &&
                name.toLower() == info.name) {
                info.name = name;
                info.declaredType = declared;
            }
        }
        PQclear(result);
        found = m_columns.insert(table, columns);
    }
    if (column > int(found->size()))
        return nullptr;
    return &(*found)[size_t(column - 1)];
}

} // namespace corvane
