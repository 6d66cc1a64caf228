#include "delivery/SendRecord.h"

#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/DateText.h"
#include "datastore/Statement.h"

namespace corvane {

SendRecord::SendRecord(const EntryKey& entry)
    : m_entry(entry)
{
}

void SendRecord::recordSent(const QString& address, long long position, const QDateTime& now)
{
    Database& db = Connections_DB::gConnection();
    const QString when = DateText::format(now);
    db.transaction([&] {
        Statement remove = db.prepare(QStringLiteral(
            "DELETE FROM sendlist WHERE emailadd=? AND List_ID=? AND message=? AND broadgroup=?"));
        remove.bindText(1, address).bindText(2, m_entry.list).bindText(3, m_entry.message);
        remove.bindText(4, m_entry.group);
        remove.exec();

        Statement insert = db.prepare(QStringLiteral(
            "INSERT INTO sendlist(broadgroup,list_id,message,emailadd,lastupdated,status) "
            "VALUES(?,?,?,?,?,'1')"));
        insert.bindText(1, m_entry.group).bindText(2, m_entry.list).bindText(3, m_entry.message);
        insert.bindText(4, address).bindText(5, when);
        insert.exec();

        Statement update = db.prepare(QStringLiteral(
            "UPDATE mainBroadGroup SET TotalSent=?, [Date]=? WHERE BroadGroup=? AND [List]=? "
            "AND Message=?"));
        update.bindText(1, QString::number(position)).bindText(2, when);
        update.bindText(3, m_entry.group).bindText(4, m_entry.list).bindText(5, m_entry.message);
        update.exec();
    });
}

long long SendRecord::sentCount() const
{
    Statement count = Connections_DB::gConnection().prepare(QStringLiteral(
        "SELECT count(*) FROM sendlist WHERE broadgroup=? AND List_ID=? AND message=?"));
    count.bindText(1, m_entry.group).bindText(2, m_entry.list).bindText(3, m_entry.message);
    return count.step() ? count.integer(0) : 0;
}

bool SendRecord::isSent(const QString& address) const
{
    Statement found = Connections_DB::gConnection().prepare(
        QStringLiteral("SELECT 1 FROM sendlist WHERE broadgroup=? AND list_id=? AND message=? "
                       "AND emailadd=? LIMIT 1"));
    found.bindText(1, m_entry.group).bindText(2, m_entry.list).bindText(3, m_entry.message);
    found.bindText(4, address);
    return found.step();
}

} // namespace corvane
