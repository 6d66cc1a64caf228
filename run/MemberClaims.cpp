#include "run/MemberClaims.h"

#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/DatabaseClock.h"
#include "datastore/Statement.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace corvane {
namespace {

// Members claimed at a time: few enough that a sender that dies leaves little for the others
// to wait for, enough that claiming costs little beside sending.
constexpr int ClaimBatch = 32;
// Pages of members other senders hold that one call walks past before it lets the engine
// breathe (each page is its own short transaction).
constexpr int PagesPerCall = 64;

// Members of the list (?1) with their fields and whether their address is suppressed.
const QString MemberColumns =
    MemberCursor::memberColumns() + QStringLiteral(" FROM Emails e WHERE e.List_ID=?1");

Database& db()
{
    return Connections_DB::gConnection();
}

QString numbers(const std::vector<long long>& values)
{
    QStringList texts;
    for (long long n : values)
        texts << QString::number(n);
    return texts.join(QLatin1Char(','));
}

// "?first, ?first+1, …" for count parameters.
QString parameters(int first, int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?%1").arg(first + i);
    return marks.join(QLatin1Char(','));
}

bool hasAddress(const MemberCursor::Row& row)
{
    return !row.fields.emailAdd().trimmed().isEmpty();
}

} // namespace

MemberClaims::MemberClaims(const EntryKey& entry, const QString& owner, int leaseSeconds)
    : m_entry(entry)
    , m_owner(owner)
    , m_leaseSeconds(leaseSeconds)
{
}

QString MemberClaims::leasedUntil() const
{
    return QStringLiteral("%1 + %2")
        .arg(DatabaseClock::nowMs(db()))
        .arg(qint64(m_leaseSeconds) * 1000);
}

// A statement whose ?1, ?2, ?3 are the entry's list, group and message (those it has).
Statement MemberClaims::prepare(const QString& sql)
{
    Statement statement = db().prepare(sql);
    const QString key[] = {m_entry.list, m_entry.group, m_entry.message};
    for (int i = 1; i <= std::min(3, statement.parameterCount()); ++i)
        statement.bindText(i, key[i - 1]);
    return statement;
}

std::vector<MemberCursor::Row> MemberClaims::claimNext(int pageSize)
{
    const int count = std::min(pageSize, ClaimBatch);
    Rows claimed;
    db().transaction([&] { claimed = takeOverLapsed(count); });
    for (int page = 0; claimed.empty() && page < PagesPerCall; ++page) {
        bool atEnd = false;
        db().transaction([&] {
            Rows next = nextInOrder(count);
            atEnd = next.empty();
            claimed = claim(std::move(next));
        });
        if (atEnd)
            break;
        // Behind the others: what lies before the last member they hold is theirs or sent.
        if (claimed.empty())
            m_after = std::max(m_after, frontier());
    }
    // A member another program had locked while the senders went past it is found by one
    // search of the whole list once the end is reached.
    if (claimed.empty() && !m_swept) {
        m_swept = true;
        db().exec(QStringLiteral("ANALYZE sendlist; ANALYZE SendClaim"));
        db().transaction([&] { claimed = claim(leftBehind(count)); });
    }
    if (!claimed.empty())
        m_swept = false;
    if (!claimed.empty() && !m_analyzed) {
        // The claims statements are planned once per connection. Planned on statistics of an
        // empty table, the record's look-up of its claim walks every claim of the entry (and
        // each one deleted since the last vacuum) instead of finding it in the unique index,
        // which makes a long run slower with every member. Statistics taken while this run's
        // first claims are in the table make it a look-up of one key, and the analysis drops
        // the plans made before.
        m_analyzed = true;
        db().exec(QStringLiteral("ANALYZE SendClaim"));
    }
    std::sort(
        claimed.begin(), claimed.end(),
        [](const MemberCursor::Row& a, const MemberCursor::Row& b) { return a.rowid < b.rowid; });
    return claimed;
}

MemberClaims::Rows MemberClaims::read(const QString& sql,
                                      const std::function<void(Statement&)>& bind)
{
    Statement rows = prepare(sql);
    bind(rows);
    Rows found;
    while (rows.step())
        found.push_back(MemberCursor::readRow(rows));
    return found;
}

// Claims whose lease ran out (their sender stopped or died) pass to this sender.
MemberClaims::Rows MemberClaims::takeOverLapsed(int count)
{
    Statement take = prepare(
        QStringLiteral("UPDATE SendClaim SET Owner=?4, LeasedUntil=%1 WHERE ctid IN (SELECT "
                       "c.ctid FROM SendClaim c WHERE c.List_ID=?1 AND c.BroadGroup=?2 AND "
                       "c.Message=?3 AND c.LeasedUntil < %2 ORDER BY c.MemberRow LIMIT %3 FOR "
                       "UPDATE SKIP LOCKED) RETURNING MemberRow")
            .arg(leasedUntil(), DatabaseClock::nowMs(db()))
            .arg(count));
    take.bindText(4, m_owner);
    std::vector<long long> rowids;
    while (take.step())
        rowids.push_back(take.integer(0));
    take.reset();
    if (rowids.empty())
        return {};
    Rows rows = read(MemberColumns + QStringLiteral(" AND e.rowid IN (%1)").arg(numbers(rowids)),
                     [](Statement&) {});
    dropVanished(rowids, rows);
    return rows;
}

// The next members after the last one this sender looked at, locked for this transaction;
// rows another sender is claiming at this moment are skipped, not waited for.
MemberClaims::Rows MemberClaims::nextInOrder(int count)
{
    Rows rows = read(MemberColumns + QStringLiteral(" AND e.rowid > ?4 ORDER BY e.rowid LIMIT "
                                                    "%1 FOR UPDATE OF e SKIP LOCKED")
                                         .arg(count),
                     [this](Statement& s) { s.bindInt(4, m_after); });
    if (!rows.empty())
        m_after = rows.back().rowid;
    return rows;
}

// Members anywhere in the list that are neither recorded nor claimed.
MemberClaims::Rows MemberClaims::leftBehind(int count)
{
    return read(
        MemberColumns +
            QStringLiteral(" AND e.EmailAdd <> '' AND NOT EXISTS (SELECT 1 FROM sendlist r WHERE "
                           "r.broadgroup=?2 AND r.list_id=?1 AND r.message=?3 AND "
                           "r.emailadd=e.EmailAdd) AND NOT EXISTS (SELECT 1 FROM SendClaim c "
                           "WHERE c.List_ID=?1 AND c.BroadGroup=?2 AND c.Message=?3 AND "
                           "c.EmailAdd=e.EmailAdd) ORDER BY e.rowid LIMIT %1 FOR UPDATE OF e SKIP "
                           "LOCKED")
                .arg(count),
        [](Statement&) {});
}

// Claims the rows' addresses; those claimed already (by anyone) or recorded as sent are left
// out. The unique address of a claim settles every race: a claim that exists is never
// overwritten, and a record made by another sender before this claim is seen by the look at
// the record that follows it (a new statement sees every commit before it).
MemberClaims::Rows MemberClaims::claim(Rows rows)
{
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [](const MemberCursor::Row& row) { return !hasAddress(row); }),
               rows.end());
    if (rows.empty())
        return rows;
    QStringList values;
    for (size_t i = 0; i < rows.size(); ++i) {
        values << QStringLiteral("(?2, ?1, ?3, ?%1, ?4, %2, %3)")
                      .arg(5 + int(i))
                      .arg(rows[i].rowid)
                      .arg(leasedUntil());
    }
    Statement insert = prepare(QStringLiteral("INSERT INTO SendClaim (BroadGroup, List_ID, "
                                              "Message, EmailAdd, Owner, MemberRow, LeasedUntil) "
                                              "VALUES %1 ON CONFLICT (BroadGroup, List_ID, "
                                              "Message, EmailAdd) DO NOTHING RETURNING MemberRow")
                                   .arg(values.join(QLatin1Char(','))));
    insert.bindText(4, m_owner);
    for (size_t i = 0; i < rows.size(); ++i)
        insert.bindText(5 + int(i), rows[i].fields.emailAdd());
    QSet<long long> mine;
    while (insert.step())
        mine.insert(insert.integer(0));
    insert.reset();
    rows.erase(
        std::remove_if(rows.begin(), rows.end(),
                       [&](const MemberCursor::Row& row) { return !mine.contains(row.rowid); }),
        rows.end());
    if (rows.empty())
        return rows;

    Statement recorded = prepare(
        QStringLiteral("SELECT emailadd FROM sendlist WHERE list_id=?1 AND broadgroup=?2 AND "
                       "message=?3 AND emailadd IN (%1)")
            .arg(parameters(4, int(rows.size()))));
    for (size_t i = 0; i < rows.size(); ++i)
        recorded.bindText(4 + int(i), rows[i].fields.emailAdd());
    QSet<QString> sent;
    while (recorded.step())
        sent.insert(recorded.text(0).toLower());
    recorded.reset();
    if (sent.isEmpty())
        return rows;
    Rows unsent;
    QStringList letGo;
    for (MemberCursor::Row& row : rows) {
        if (sent.contains(row.fields.emailAdd().toLower()))
            letGo << row.fields.emailAdd();
        else
            unsent.push_back(std::move(row));
    }
    Statement release = prepare(
        QStringLiteral("DELETE FROM SendClaim WHERE List_ID=?1 AND BroadGroup=?2 AND Message=?3 "
                       "AND Owner=?4 AND EmailAdd IN (%1)")
            .arg(parameters(5, int(letGo.size()))));
    release.bindText(4, m_owner);
    for (int i = 0; i < letGo.size(); ++i)
        release.bindText(5 + i, letGo[i]);
    release.exec();
    return unsent;
}

// A member deleted from the list after it was claimed is not sent; its claim ends.
void MemberClaims::dropVanished(const std::vector<long long>& rowids, const Rows& found)
{
    std::vector<long long> vanished;
    for (long long rowid : rowids) {
        if (std::none_of(found.begin(), found.end(),
                         [rowid](const MemberCursor::Row& row) { return row.rowid == rowid; }))
            vanished.push_back(rowid);
    }
    if (vanished.empty())
        return;
    Statement drop = prepare(QStringLiteral("DELETE FROM SendClaim WHERE List_ID=?1 AND "
                                            "BroadGroup=?2 AND Message=?3 AND Owner=?4 AND "
                                            "MemberRow IN (%1)")
                                 .arg(numbers(vanished)));
    drop.bindText(4, m_owner).exec();
}

long long MemberClaims::frontier()
{
    Statement last = prepare(QStringLiteral("SELECT max(MemberRow) FROM SendClaim WHERE "
                                            "List_ID=?1 AND BroadGroup=?2 AND Message=?3 AND "
                                            "LeasedUntil < ?4"));
    last.bindInt(4, SkippedMark);
    return last.step() ? last.integer(0) : 0;
}

long long MemberClaims::heldByOthers()
{
    Statement held = prepare(QStringLiteral("SELECT count(*) FROM SendClaim WHERE List_ID=?1 AND "
                                            "BroadGroup=?2 AND Message=?3 AND LeasedUntil < ?5 "
                                            "AND Owner <> ?4"));
    held.bindText(4, m_owner).bindInt(5, SkippedMark);
    return held.step() ? held.integer(0) : 0;
}

void MemberClaims::markSkipped(const QString& address)
{
    Statement mark = prepare(QStringLiteral("UPDATE SendClaim SET LeasedUntil=?5 WHERE "
                                            "List_ID=?1 AND BroadGroup=?2 AND Message=?3 AND "
                                            "EmailAdd=?4"));
    mark.bindText(4, address).bindInt(5, SkippedMark).exec();
}

long long MemberClaims::sentTotal()
{
    Statement total = prepare(QStringLiteral("SELECT TotalSent FROM mainBroadGroup WHERE "
                                             "[List]=?1 AND BroadGroup=?2 AND Message=?3"));
    return total.step() ? total.text(0).toLongLong() : 0;
}

} // namespace corvane
