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
        , usualWaitMs(db.lockWait())
    {
    }
    Statement remove, insert, update, count, sent;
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

        s.update.reset();
        s.update.bindText(1, QString::number(position)).bindText(2, when);
        s.update.bindText(3, m_entry.group).bindText(4, m_entry.list);
        s.update.bindText(5, m_entry.message).exec();
    });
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
