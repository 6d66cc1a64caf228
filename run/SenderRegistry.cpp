#include "run/SenderRegistry.h"

#include "core/Error.h"
#include "datastore/ChangeNotifier.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/DatabaseClock.h"
#include "datastore/Statement.h"
#include "run/MemberClaims.h"
#include "run/SendClock.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QLockFile>
#include <QStringList>
#include <QSysInfo>
#include <QUuid>

namespace corvane {
namespace {

// How long counting the total afresh waits for another program's write to the entry.
constexpr int RecountWaitMs = 500;

const QString EntryWhere = QStringLiteral("BroadGroup=?1 AND [List]=?2 AND Message=?3");

// While a sender is joined its database session holds an advisory lock named by its id (the
// first half of the key sets these locks apart), so the others know at once when that session
// ended: its program was killed, or it can no longer write anything.
constexpr int SessionLockSpace = 0x436f7276;

QString sessionLock(const QString& function)
{
    return QStringLiteral("SELECT %1(%2, hashtext(CAST(?1 AS TEXT)))")
        .arg(function)
        .arg(SessionLockSpace);
}

Statement prepareForEntry(const QString& sql, const EntryKey& entry)
{
    Statement statement = Connections_DB::gConnection().prepare(sql);
    statement.bindText(1, entry.group).bindText(2, entry.list).bindText(3, entry.message);
    return statement;
}

} // namespace

struct SenderRegistry::Other
{
    QString owner;
    QString host;
    long long pid = 0;
    bool again = false;
};

SenderRegistry::SenderRegistry(const EntryKey& entry, bool again, int leaseSeconds,
                               SendClock* clock, QObject* parent)
    : QObject(parent)
    , m_entry(entry)
    , m_again(again)
    , m_leaseSeconds(std::max(1, leaseSeconds))
    , m_owner(QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_clock(clock ? *clock : SendClock::system())
    , m_renewTimer(m_clock.makeTimer())
{
    // A third of the lease between renewals: two may be late before the others take over.
    connect(m_renewTimer.get(), &ClockTimer::timeout, this, [this] {
        m_renewTimer->start(qint64(m_leaseSeconds) * 1000 / 3);
        renew();
    });
}

SenderRegistry::~SenderRegistry()
{
    try {
        leave();
    } catch (const Error&) {
        // The lease runs out by itself when the database cannot be reached.
    }
}

bool SenderRegistry::join()
{
    Database& db = Connections_DB::gConnection();
    m_shared = db.isPostgres() && !m_again;
    if (!db.isPostgres()) {
        lockEntryFile(db);
        m_joined = true;
        return true;
    }
    lockSession(); // before the registration: no other join sees it without its lock
    bool fresh = false;
    const auto enter = [&] {
        // Joins of one entry follow one another. An advisory lock, not the entry's row: a
        // join never waits for another program's write to the entry.
        Statement lock = prepareForEntry(
            QStringLiteral("SELECT pg_advisory_xact_lock(hashtextextended(lower(?1 || chr(10) || "
                           "?2 || chr(10) || ?3), 0))"),
            m_entry);
        lock.step();
        const QList<Other> others = othersAtWork();
        refuseIfBusy(others);
        fresh = others.isEmpty();
        if (fresh && m_shared) {
            // Claims of senders that died go: their members are claimed afresh.
            prepareForEntry(QStringLiteral("DELETE FROM SendClaim WHERE BroadGroup=?1 AND "
                                           "List_ID=?2 AND Message=?3"),
                            m_entry)
                .exec();
        }
        Statement insert = db.prepare(
            QStringLiteral("INSERT INTO SendSender (BroadGroup, [List], Message, Owner, Host, "
                           "Pid, Again, LeasedUntil) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, %1 + %2)")
                .arg(DatabaseClock::nowMs(db))
                .arg(qint64(m_leaseSeconds) * 1000));
        insert.bindText(1, m_entry.group).bindText(2, m_entry.list).bindText(3, m_entry.message);
        insert.bindText(4, m_owner).bindText(5, QSysInfo::machineHostName());
        insert.bindInt(6, QCoreApplication::applicationPid()).bindInt(7, m_again ? 1 : 0);
        insert.exec();
    };
    try {
        db.transaction(enter);
    } catch (const Error&) {
        unlockSession();
        throw;
    }
    m_joined = true;
    m_renewedAt = m_clock.nowMs();
    m_renewTimer->start(qint64(m_leaseSeconds) * 1000 / 3);
    if (fresh && m_shared)
        recountTotal();
    return fresh;
}

// The SQLite file is one machine's: a lock file beside it, held while the run lasts, keeps a
// second sender of the entry out without writing to the database (which another program may
// hold for a long write). A lock left by a program that was killed is known to be stale.
void SenderRegistry::lockEntryFile(const Database& db)
{
    const QString key =
        QStringList{m_entry.group, m_entry.list, m_entry.message}.join(QLatin1Char('\n')).toLower();
    const QString name = QString::fromLatin1(
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
    m_lockFile = std::make_unique<QLockFile>(db.filePath() + QStringLiteral(".send-") + name +
                                             QStringLiteral(".lock"));
    m_lockFile->setStaleLockTime(0);
    if (m_lockFile->tryLock(0))
        return;
    qint64 pid = 0;
    QString host, application;
    const bool known = m_lockFile->getLockInfo(&pid, &host, &application);
    const QLockFile::LockError error = m_lockFile->error();
    m_lockFile.reset();
    if (error != QLockFile::LockFailedError) {
        throw Error(ErrorCode::PathAccess,
                    QStringLiteral("The lock file of this broadcast entry cannot be written "
                                   "beside the database %1.")
                        .arg(db.filePath()));
    }
    throw Error(
        ErrorCode::InUse,
        QStringLiteral("This broadcast entry is being sent by %1. On this database one "
                       "program at a time sends an entry; send it when that one has "
                       "stopped.")
            .arg(known ? QStringLiteral("the program with process id %1 on %2").arg(pid).arg(host)
                       : QStringLiteral("another program")));
}

// The total counted afresh from the record, which is what all senders add to. Skipped when
// another program holds the entry's row: the records keep counting on from the stored figure.
void SenderRegistry::recountTotal()
{
    Database& db = Connections_DB::gConnection();
    const int usual = db.lockWait();
    db.setLockWait(RecountWaitMs);
    try {
        prepareForEntry(
            QStringLiteral("UPDATE mainBroadGroup SET TotalSent = CAST((SELECT count(*) FROM "
                           "sendlist s WHERE s.broadgroup=?1 AND s.list_id=?2 AND "
                           "s.message=?3) AS TEXT) WHERE %1")
                .arg(EntryWhere),
            m_entry)
            .exec();
    } catch (const Error& error) {
        db.setLockWait(usual);
        if (!db.isLockedOut(error))
            throw;
        return;
    }
    db.setLockWait(usual);
    emit ChangeNotifier::instance().entriesChanged(m_entry.group);
}

// Takes the session lock of this sender's id; an id whose lock another session holds by
// chance is given up for a new one.
void SenderRegistry::lockSession()
{
    for (;;) {
        Statement lock = Connections_DB::gConnection().prepare(sessionLock("pg_try_advisory_lock"));
        lock.bindText(1, m_owner);
        if (lock.step() && lock.integer(0) != 0)
            return;
        m_owner = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
}

void SenderRegistry::unlockSession()
{
    Statement unlock = Connections_DB::gConnection().prepare(sessionLock("pg_advisory_unlock"));
    unlock.bindText(1, m_owner).step();
}

// The senders of the entry still at work: their lease holds and their session is open. The
// rows of those that are gone are removed. Host name and process id tell nothing here: a
// sender on another machine (or in another container) may have this machine's name.
QList<SenderRegistry::Other> SenderRegistry::othersAtWork()
{
    Database& db = Connections_DB::gConnection();
    const QString sessionOpen =
        QStringLiteral("EXISTS (SELECT 1 FROM pg_locks l WHERE l.locktype = 'advisory' AND "
                       "l.granted AND l.objsubid = 2 AND l.database = (SELECT oid FROM "
                       "pg_database WHERE datname = current_database()) AND CAST(l.classid AS "
                       "BIGINT) = %1 AND CAST(l.objid AS BIGINT) = (CAST(hashtext(CAST(s.Owner "
                       "AS TEXT)) AS BIGINT) & 4294967295))")
            .arg(SessionLockSpace);
    Statement rows = prepareForEntry(
        QStringLiteral("SELECT s.Owner, s.Host, s.Pid, s.Again, s.LeasedUntil > %1 AND %2 FROM "
                       "SendSender s WHERE s.BroadGroup=?1 AND s.[List]=?2 AND s.Message=?3")
            .arg(DatabaseClock::nowMs(db), sessionOpen),
        m_entry);
    QList<Other> atWork;
    QStringList gone;
    while (rows.step()) {
        Other other{rows.text(0), rows.text(1), rows.integer(2), rows.integer(3) != 0};
        if (rows.integer(4) != 0)
            atWork << other;
        else
            gone << other.owner;
    }
    rows.reset();
    for (const QString& owner : gone) {
        Statement remove = db.prepare(QStringLiteral("DELETE FROM SendSender WHERE Owner=?"));
        remove.bindText(1, owner).exec();
    }
    return atWork;
}

// On a PostgreSQL database a sender that continues the entry joins the others, unless one of
// them sends it again from the first member; that one goes only alone.
void SenderRegistry::refuseIfBusy(const QList<Other>& others) const
{
    for (const Other& other : others) {
        const QString who =
            QStringLiteral("the program with process id %1 on %2").arg(other.pid).arg(other.host);
        if (m_again) {
            throw Error(ErrorCode::InUse,
                        QStringLiteral("This broadcast entry is being sent by %1. Sending it "
                                       "again from the first member waits until no other "
                                       "program sends it.")
                            .arg(who));
        }
        if (other.again) {
            throw Error(ErrorCode::InUse,
                        QStringLiteral("This broadcast entry is being sent again from the first "
                                       "member by %1; send it when that one has stopped.")
                            .arg(who));
        }
    }
}

void SenderRegistry::renew()
{
    if (!m_joined || m_lockFile || m_lost)
        return;
    Database& db = Connections_DB::gConnection();
    const QString now = DatabaseClock::nowMs(db);
    const QString until = QStringLiteral("%1 + %2").arg(now).arg(qint64(m_leaseSeconds) * 1000);
    try {
        db.transaction([&] {
            // Claims are leased no shorter than the registration (renewed with it, or claimed
            // after it), so while it holds none of them has passed to another sender.
            Statement sender =
                db.prepare(QStringLiteral("UPDATE SendSender SET LeasedUntil = %1 WHERE Owner=? "
                                          "AND LeasedUntil >= %2")
                               .arg(until, now));
            sender.bindText(1, m_owner).exec();
            if (db.changes() == 0) {
                m_lost = true;
                return;
            }
            if (!m_shared)
                return;
            // Claims of skipped members keep their mark (a lease that never runs out).
            Statement claims =
                db.prepare(QStringLiteral("UPDATE SendClaim SET LeasedUntil = %1 WHERE Owner=? AND "
                                          "LeasedUntil < ?")
                               .arg(until));
            claims.bindText(1, m_owner).bindInt(2, SkippedMark).exec();
        });
        if (!m_lost)
            m_renewedAt = m_clock.nowMs();
    } catch (const Error& error) {
        // Past its lease without a renewal, the sender cannot know its claims are its own; nor
        // when its session may have ended (the others take it for gone then), unless the
        // database only kept it waiting for another program's write.
        m_lost = !db.isLockedOut(error) || sinceRenewalMs() > qint64(m_leaseSeconds) * 1000;
        emit renewFailed(error.fullText());
    }
    if (m_lost) {
        m_renewTimer->stop();
        emit leaseLost();
    }
}

qint64 SenderRegistry::sinceRenewalMs() const
{
    return m_clock.nowMs() - m_renewedAt;
}

bool SenderRegistry::isOverdue() const
{
    return m_joined && !m_lockFile && sinceRenewalMs() > qint64(m_leaseSeconds) * 1000 / 2;
}

void SenderRegistry::leave()
{
    if (!m_joined)
        return;
    m_renewTimer->stop();
    m_joined = false;
    if (m_lockFile) {
        m_lockFile.reset(); // unlocks
        return;
    }
    Database& db = Connections_DB::gConnection();
    db.transaction([&] {
        if (m_shared) {
            Statement release =
                db.prepare(QStringLiteral("UPDATE SendClaim SET LeasedUntil = 0 WHERE Owner=? AND "
                                          "LeasedUntil < ?"));
            release.bindText(1, m_owner).bindInt(2, SkippedMark).exec();
        }
        Statement remove = db.prepare(QStringLiteral("DELETE FROM SendSender WHERE Owner=?"));
        remove.bindText(1, m_owner).exec();
        // Senders of the entry that were killed leave their registration behind.
        prepareForEntry(QStringLiteral("DELETE FROM SendSender WHERE %1 AND LeasedUntil < %2")
                            .arg(EntryWhere, DatabaseClock::nowMs(db)),
                        m_entry)
            .exec();
    });
    unlockSession();
}

} // namespace corvane
