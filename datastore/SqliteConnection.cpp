/*
 * Opens one SQLite file, checks it and sets it up, then runs SQL, prepares statements and handles
 * transactions on that one handle. The constructor opens, reads the schema and configures, in this
 * order, and turns a failure into a message that names the file and the reason. SQL without
 * results goes through exec(), while results are read through SqliteStatement. Errors carry
 * SQLite's extended code, so comparisons with a primary code first mask it with 0xff.
 */
#include "datastore/SqliteConnection.h"

#include "core/Error.h"
#include "datastore/SqlFunctions.h"
#include "datastore/SqliteBulkInsert.h"
#include "datastore/SqliteStatement.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace corvane {
namespace {

// Why the file, or the journal files SQLite keeps beside it in write-ahead mode, cannot be
// opened.
QString cannotOpenReason(const QString& path)
{
    // Runs after the failure and looks from the outside in, first at the folder, then at the file
    // and its journals; the first obstacle found is the one reported.
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir())
        return QStringLiteral("the folder %1 does not exist").arg(folder.filePath());
    if (!folder.isWritable()) {
        return QStringLiteral("the folder %1 is read-only, and the database needs to create its "
                              "journal files (%2-wal, %2-shm) there")
            .arg(folder.filePath(), file.fileName());
    }
    if (file.exists() && !file.isWritable())
        return QStringLiteral("the file is read-only");
    for (const char* suffix : {"-wal", "-shm"}) {
        const QFileInfo journal(path + QLatin1String(suffix));
        if (journal.exists() && (!journal.isFile() || !journal.isWritable())) {
            return QStringLiteral("its journal file %1 cannot be written (it is %2)")
                .arg(journal.fileName(),
                     journal.isFile() ? QStringLiteral("read-only") : QStringLiteral("not a file"));
        }
    }
    return QStringLiteral("the file or its journal files (%1-wal, %1-shm) cannot be created or "
                          "written in the folder %2")
        .arg(file.fileName(), folder.filePath());
}

[[noreturn]] void failCannotOpen(const QString& path, const QString& sqliteText)
{
    throw Error(ErrorCode::DatabaseOpen,
                QStringLiteral("The database file %1 cannot be opened: %2 (%3).")
                    .arg(path, cannotOpenReason(path), sqliteText));
}

[[noreturn]] void failOpen(sqlite3* db, const QString& path, int rc)
{
    // SQLite hands back a handle even when opening fails, except when it has no memory for one,
    // and that handle has to be closed. Code and text are read first, because the close ends the
    // handle.
    const int code = db ? sqlite3_extended_errcode(db) : rc;
    const QString reason =
        db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    const bool damaged = (code & 0xff) == SQLITE_NOTADB || (code & 0xff) == SQLITE_CORRUPT;
    sqlite3_close(db);
    if ((code & 0xff) == SQLITE_CANTOPEN)
        failCannotOpen(path, reason);
    if (damaged) {
        throw Error(ErrorCode::NotADatabase,
                    QStringLiteral("The file %1 is not a Corvane database or is damaged (%2).")
                        .arg(path, reason));
    }
    throw Error(ErrorCode::DatabaseOpen,
                QStringLiteral("The database file %1 cannot be opened (%2).").arg(path, reason));
}

} // namespace

SqliteConnection::SqliteConnection(const QString& filePath)
    : m_path(filePath)
{
    // Has to come before the open, which creates a missing file.
    m_new = !QFileInfo::exists(filePath);
    const QByteArray name = filePath.toUtf8();
    // Opening does not check the content, so a text file passes here and fails at the first read
    // below. SQLITE_OPEN_NOMUTEX leaves out the connection's own lock: two threads must not use it
    // at the same time.
    const int rc =
        sqlite3_open_v2(name.constData(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK)
        failOpen(m_db, filePath, rc);
    try {
        // Reading the schema proves the file is a database before anything is written to it.
        scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        configure();
    } catch (const Error& error) {
        // The destructor does not run for a constructor that throws, so the handle is closed on
        // each path here, by failOpen or directly. The statements of the try block are already
        // finalized at this point.
        sqlite3* db = m_db;
        m_db = nullptr;
        if ((error.number() & 0xff) == SQLITE_NOTADB || (error.number() & 0xff) == SQLITE_CORRUPT)
            failOpen(db, filePath, SQLITE_NOTADB);
        sqlite3_close(db);
        if ((error.number() & 0xff) == SQLITE_CANTOPEN)
            failCannotOpen(filePath, error.description());
        throw;
    }
}

SqliteConnection::~SqliteConnection()
{
    // Finalized by hand, because members are destroyed only after this body, when the handle has
    // been closed. sqlite3_close_v2 lets statements that callers still hold live on and frees the
    // handle with the last of them.
    m_begin.reset();
    m_commit.reset();
    sqlite3_close_v2(m_db);
}

void SqliteConnection::configure()
{
    sqlite3_busy_timeout(m_db, 10 * 60 * 1000); // outlasts the longest import or merge
    sqlite3_extended_result_codes(m_db, 1);
    exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    // In write-ahead mode, NORMAL can lose the latest commits in a power cut but does not damage
    // the file.
    exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    SqlFunctions::registerAll(m_db);
}

QVariant SqliteConnection::scalar(const QString& sql)
{
    SqliteStatement statement(m_db, sql);
    return statement.step() ? statement.value(0) : QVariant();
}

void SqliteConnection::exec(const QString& sql)
{
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        // The text is copied before sqlite3_free releases the message.
        const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(m_db));
        sqlite3_free(message);
        throw Error(sqlite3_extended_errcode(m_db), text);
    }
}

void SqliteConnection::execQuietly(const QString& sql)
{
    sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
}

std::unique_ptr<StatementEngine> SqliteConnection::prepare(const QString& sql)
{
    return std::make_unique<SqliteStatement>(m_db, sql);
}

std::unique_ptr<StatementEngine> SqliteConnection::prepareStreaming(const QString& sql)
{
    // SQLite hands out rows one by one anyway.
    return prepare(sql);
}

std::unique_ptr<BulkInsert> SqliteConnection::bulkInsert(const QString& table,
                                                         const QStringList& columns)
{
    return std::make_unique<SqliteBulkInsert>(*this, table, columns);
}

void SqliteConnection::begin()
{
    if (!m_begin) {
        // IMMEDIATE takes the write lock at the start, so the wait for another writer happens here
        // and not at the first write halfway through the work. commit() uses the statement
        // prepared here, so begin() has to come first.
        m_begin = prepare(QStringLiteral("BEGIN IMMEDIATE"));
        m_commit = prepare(QStringLiteral("COMMIT"));
    }
    m_begin->exec();
}

void SqliteConnection::commit()
{
    m_commit->exec();
}

void SqliteConnection::rollback()
{
    // Some errors make SQLite roll back by itself, and a ROLLBACK outside a transaction is an
    // error.
    if (inTransaction())
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool SqliteConnection::inTransaction() const
{
    return sqlite3_get_autocommit(m_db) == 0;
}

long long SqliteConnection::changes() const
{
    return sqlite3_changes64(m_db);
}

int SqliteConnection::lockWait()
{
    return scalar(QStringLiteral("PRAGMA busy_timeout")).toInt();
}

void SqliteConnection::setLockWait(int milliseconds)
{
    sqlite3_busy_timeout(m_db, milliseconds);
}

bool SqliteConnection::isLockedOut(const Error& error) const
{
    // "database is busy" and "table is locked", extended codes included.
    const long long primary = error.number() & 0xff;
    // For example, the extended code 517 (busy snapshot) & 0xff gives 5, which is SQLITE_BUSY.
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool SqliteConnection::isEmpty()
{
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master")).toLongLong() == 0;
}

int SqliteConnection::schemaVersion()
{
    return scalar(QStringLiteral("PRAGMA user_version")).toInt();
}

void SqliteConnection::setSchemaVersion(int version)
{
    exec(QStringLiteral("PRAGMA user_version=%1").arg(version));
}

void SqliteConnection::createScratchCopy(const QString& table)
{
    // The column definitions of the shared table, taken from its own CREATE statement so that
    // the copy keeps the declared types and the NOCASE collations the comparisons rely on.
    SqliteStatement query(
        m_db, QStringLiteral("SELECT sql FROM main.sqlite_master WHERE type='table' AND name=?"));
    query.bind(1, table);
    const QString create = query.step() ? query.value(0).toString() : QString();
    // The part from the first parenthesis on is reused: CREATE TABLE T(a TEXT) yields (a TEXT),
    // which becomes CREATE TEMP TABLE T (a TEXT).
    const qsizetype open = create.indexOf(QLatin1Char('('));
    if (open < 0) {
        throw Error(
            ErrorCode::InvalidArgument,
            QStringLiteral("The scratch table '%1' is missing from the database.").arg(table));
    }
    // A copy left by an earlier use on this connection is replaced.
    dropScratchCopy(table);
    exec(QStringLiteral("CREATE TEMP TABLE %1 %2").arg(table, create.mid(open)));
}

QStringList SqliteConnection::tables()
{
    // The main. prefix leaves out scratch copies, which SQLite lists in its temp schema.
    QStringList names;
    SqliteStatement query(m_db, QStringLiteral("SELECT name FROM main.sqlite_master WHERE "
                                               "type='table' AND name NOT LIKE 'sqlite%' "
                                               "ORDER BY rowid"));
    while (query.step())
        names << query.value(0).toString();
    return names;
}

void SqliteConnection::dropScratchCopy(const QString& table)
{
    // Without the temp. prefix, the shared table of the same name would be dropped when no copy
    // exists.
    execQuietly(QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(table));
}

} // namespace corvane
