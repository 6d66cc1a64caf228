#include "delivery/SendRecord.h"

#include "core/DateText.h"
#include "core/Error.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"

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
        , endClaim(db.prepare(QStringLiteral("DELETE FROM SendClaim WHERE BroadGroup=? AND "
                                             "List_ID=? AND Message=? AND EmailAdd=?")))
        , addOne(db.prepare(QStringLiteral(
              "UPDATE mainBroadGroup SET TotalSent = CAST(CAST(COALESCE(NULLIF(CAST(TotalSent "
              "AS TEXT), ''), '0') AS BIGINT) + 1 AS TEXT), [Date]=? WHERE BroadGroup=? AND "
              "[List]=? AND Message=? RETURNING TotalSent")))
        , usualWaitMs(db.lockWait())
    {
    }
    Statement remove, insert, update, count, sent, endClaim, addOne;
    int usualWaitMs; // the connection's own wait for other writers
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

void SendRecord::recordSent(const QString& address, long long position, const QDateTime& now)
{
    Statements& s = statements();
    const QString when = DateText::format(now);
    Connections_DB::gConnection().transaction([&] {
        s.remove.reset();
        s.remove.bindText(1, address).bindText(2, m_entry.list).bindText(3, m_entry.message);
        s.remove.bindText(4, m_entry.group).exec();

        s.insert.reset();
        s.insert.bindText(1, m_entry.group).bindText(2, m_entry.list);
        s.insert.bindText(3, m_entry.message).bindText(4, address).bindText(5, when).exec();

        if (m_shared) {
            recordShared(address, when);
            return;
        }
        s.update.reset();
        s.update.bindText(1, QString::number(position)).bindText(2, when);
        s.update.bindText(3, m_entry.group).bindText(4, m_entry.list);
        s.update.bindText(5, m_entry.message).exec();
    });
}

void SendRecord::recordShared(const QString& address, const QString& when)
{
    Statements& s = statements();
    s.endClaim.reset();
    s.endClaim.bindText(1, m_entry.group).bindText(2, m_entry.list);
    s.endClaim.bindText(3, m_entry.message).bindText(4, address).exec();
    m_claimLost = Connections_DB::gConnection().changes() == 0;
    // Last, so that the entry's row, which every sender's records update, is held briefly.
    s.addOne.reset();
    s.addOne.bindText(1, when).bindText(2, m_entry.group).bindText(3, m_entry.list);
    s.addOne.bindText(4, m_entry.message);
    m_sharedTotal = s.addOne.step() ? s.addOne.text(0).toLongLong() : 0;
    s.addOne.reset();
}

bool SendRecord::tryRecordSent(const QString& address, long long position, const QDateTime& now,
                               int waitMs)
{
    Database& db = Connections_DB::gConnection();
    // The usual wait is read once per run: asking the connection for it costs a statement
    // for every member.
    const int usual = statements().usualWaitMs;
    db.setLockWait(waitMs);
    const auto restore = [&] { db.setLockWait(usual); };
    try {
        recordSent(address, position, now);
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
