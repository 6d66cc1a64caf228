#include "run/SendRecord.h"

#include "core/DateText.h"
#include "core/Error.h"
#include "datastore/ChangeNotifier.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"
#include "run/MemberClaims.h"

#include <optional>

namespace corvane {

struct SendRecord::Statements
{
    explicit Statements(Database& db)
        : remove(db.prepare(QStringLiteral("DELETE FROM sendlist WHERE emailadd=? AND List_ID=? "
                                           "AND message=? AND broadgroup=?")))
        , insert(db.prepare(QStringLiteral(
              "INSERT INTO sendlist(broadgroup,list_id,message,emailadd,lastupdated,status) "
              "VALUES(?,?,?,?,?,'1')")))
        , update(db.prepare(QStringLiteral("UPDATE mainBroadGroup SET TotalSent=?, [Date]=? "
                                           "WHERE BroadGroup=? AND [List]=? AND Message=?")))
        , count(db.prepare(QStringLiteral("SELECT count(*) FROM sendlist WHERE broadgroup=? AND "
                                          "List_ID=? AND message=?")))
        , sent(db.prepare(QStringLiteral("SELECT 1 FROM sendlist WHERE broadgroup=? AND "
                                         "list_id=? AND message=? AND emailadd=? LIMIT 1")))
        , usualWaitMs(db.lockWait())
    {
    }
    Statement remove, insert, update, count, sent;
    std::optional<Statement> shared; // the record of a shared run (PostgreSQL)
    std::optional<Statement> single; // the record of a run of its own, on PostgreSQL
    int usualWaitMs;                 // the connection's own wait for other writers
};

SendRecord::SendRecord(const EntryKey& entry)
    : m_entry(entry)
{
}

SendRecord::~SendRecord() = default;

SendRecord::Statements& SendRecord::statements() const
{
    if (!m_statements)
        m_statements = std::make_unique<Statements>(Connections_DB::gConnection());
    return *m_statements;
}

void SendRecord::recordSent(const QString& address, long long sentTotal, const QDateTime& now)
{
    const QString when = DateText::format(now);
    if (!m_owner.isEmpty()) {
        if (recordShared(address, when))
            announce();
        return;
    }
    if (Connections_DB::gConnection().isPostgres())
        recordAlone(address, sentTotal, when);
    else
        writeTogether({address}, sentTotal, when);
    announce();
}

// On the database file: the addresses' sendlist rows written anew and the entry's TotalSent and
// Date, in one transaction.
void SendRecord::writeTogether(const QStringList& addresses, long long sentTotal,
                               const QString& when)
{
    Statements& s = statements();
    Connections_DB::gConnection().transaction([&] {
        for (const QString& address : addresses) {
            s.remove.reset();
            s.remove.bindText(1, address).bindText(2, m_entry.list).bindText(3, m_entry.message);
            s.remove.bindText(4, m_entry.group).exec();

            s.insert.reset();
            s.insert.bindText(1, m_entry.group).bindText(2, m_entry.list);
            s.insert.bindText(3, m_entry.message).bindText(4, address).bindText(5, when).exec();
        }
        s.update.reset();
        s.update.bindText(1, QString::number(sentTotal)).bindText(2, when);
        s.update.bindText(3, m_entry.group).bindText(4, m_entry.list);
        s.update.bindText(5, m_entry.message).exec();
    });
}

bool SendRecord::recordsTogether() const
{
    return m_owner.isEmpty() && !Connections_DB::gConnection().isPostgres();
}

bool SendRecord::tryRecordAll(const QStringList& addresses, long long sentTotal,
                              const QDateTime& now, int waitMs)
{
    const bool recorded =
        withLockWait(waitMs, [&] { writeTogether(addresses, sentTotal, DateText::format(now)); });
    if (recorded)
        announce();
    return recorded;
}

void SendRecord::announce() const
{
    emit ChangeNotifier::instance().entriesChanged(m_entry.group);
}

// On a database server each statement is a round trip: the address's record written anew and
// the entry's TotalSent and Date, in one statement and so in one transaction of its own.
void SendRecord::recordAlone(const QString& address, long long sentTotal, const QString& when)
{
    Statement& record = serverRecord(
        statements().single,
        QStringLiteral(
            "WITH gone AS (DELETE FROM sendlist WHERE emailadd=?4 AND list_id=?2 AND message=?3 "
            "AND broadgroup=?1 RETURNING 1), added AS (INSERT INTO sendlist (broadgroup, "
            "list_id, message, emailadd, lastupdated, status) VALUES (?1, ?2, ?3, ?4, ?5, '1')) "
            "UPDATE mainBroadGroup SET TotalSent=?6, [Date]=?5 WHERE BroadGroup=?1 AND "
            "[List]=?2 AND Message=?3"),
        address, when);
    record.bindText(6, QString::number(sentTotal));
    record.exec();
}

// The statement in slot (prepared on first use from sql), its ?1 to ?5 bound to the entry's
// group, list and message, the address and the time of the record.
Statement& SendRecord::serverRecord(std::optional<Statement>& slot, const QString& sql,
                                    const QString& address, const QString& when)
{
    if (!slot)
        slot.emplace(Connections_DB::gConnection().prepare(sql));
    Statement& record = *slot;
    record.reset();
    record.bindText(1, m_entry.group).bindText(2, m_entry.list).bindText(3, m_entry.message);
    record.bindText(4, address).bindText(5, when);
    return record;
}

// One statement, so one round trip and one transaction of its own: the address's record
// written anew, its claim ended when it is this sender's, and the entry's TotalSent counted on
// (last, so that the entry's row, which every sender's records update, is held briefly). A
// claim another sender holds stays: that sender sends the member and its record counts.
bool SendRecord::recordShared(const QString& address, const QString& when)
{
    Statement& record = serverRecord(
        statements().shared,
        QStringLiteral(
            "WITH gone AS (DELETE FROM sendlist WHERE broadgroup=?1 AND list_id=?2 AND "
            "message=?3 AND emailadd=?4 RETURNING 1), added AS (INSERT INTO sendlist (broadgroup, "
            "list_id, message, emailadd, lastupdated, status) VALUES (?1, ?2, ?3, ?4, ?5, '1')), "
            "mine AS (DELETE FROM SendClaim WHERE BroadGroup=?1 AND List_ID=?2 AND Message=?3 AND "
            "EmailAdd=?4 AND Owner=?6 RETURNING 1), theirs AS (SELECT 1 FROM SendClaim WHERE "
            "BroadGroup=?1 AND List_ID=?2 AND Message=?3 AND EmailAdd=?4 AND Owner<>?6 AND "
            "LeasedUntil < ?7) UPDATE mainBroadGroup SET TotalSent = "
            "CAST(CAST(COALESCE(NULLIF(CAST(TotalSent AS TEXT), ''), '0') AS BIGINT) + CASE WHEN "
            "EXISTS (SELECT 1 FROM mine) OR NOT (EXISTS (SELECT 1 FROM gone) OR EXISTS (SELECT 1 "
            "FROM theirs)) THEN 1 ELSE 0 END AS TEXT), [Date]=?5 WHERE BroadGroup=?1 AND [List]=?2 "
            "AND Message=?3 RETURNING TotalSent, (SELECT count(*) FROM mine)"),
        address, when);
    record.bindText(6, m_owner).bindInt(7, SkippedMark);
    const bool found = record.step();
    m_sharedTotal = found ? record.text(0).toLongLong() : 0;
    m_claimLost = !found || record.integer(1) == 0;
    record.reset();
    return found;
}

bool SendRecord::tryRecordSent(const QString& address, long long sentTotal, const QDateTime& now,
                               int waitMs)
{
    return withLockWait(waitMs, [&] { recordSent(address, sentTotal, now); });
}

bool SendRecord::withLockWait(int waitMs, const std::function<void()>& record)
{
    Database& db = Connections_DB::gConnection();
    // The usual wait is read once per run: asking the connection for it costs a statement
    // for every member.
    const int usual = statements().usualWaitMs;
    db.setLockWait(waitMs);
    const auto restore = [&] { db.setLockWait(usual); };
    try {
        record();
    } catch (const Error& error) {
        restore();
        if (db.isLockedOut(error))
            return false;
        throw;
    }
    restore();
    return true;
}

long long SendRecord::sentCount() const
{
    Statement& count = statements().count;
    count.reset();
    count.bindText(1, m_entry.group).bindText(2, m_entry.list).bindText(3, m_entry.message);
    const long long n = count.step() ? count.integer(0) : 0;
    count.reset();
    return n;
}

bool SendRecord::isSent(const QString& address) const
{
    Statement& sent = statements().sent;
    sent.reset();
    sent.bindText(1, m_entry.group).bindText(2, m_entry.list).bindText(3, m_entry.message);
    sent.bindText(4, address);
    const bool found = sent.step();
    sent.reset();
    return found;
}

} // namespace corvane
