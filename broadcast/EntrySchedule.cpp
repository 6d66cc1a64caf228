/*
 * Keeps the start times of broadcast entries in the ScheduledStart table and hands out the due
 * ones to claimers. A row begins as waiting, claimDue turns it to started with an owner and an end
 * time, and then markDone closes it or releaseUntil moves that end time. Due is not stored but
 * worked out by stateOf from the time it is given. Programs meet only in the table, so the
 * database's own UPDATE decides who wins a claim. Times are stored as UTC milliseconds, with the
 * zone's name beside them for timeText.
 */
#include "broadcast/EntrySchedule.h"

#include "broadcast/BroadcastSql.h"
#include "core/Error.h"
#include "core/TestPause.h"
#include "datastore/ChangeNotifier.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"

#include <QTimeZone>

namespace corvane::EntrySchedule {
namespace {

// A claim's condition: due and waiting, or started by a program whose time ran out (?1: now).
const QString Claimable =
    QStringLiteral("((State='waiting' AND StartAt <= ?1) OR (State='started' AND RunUntil <= ?1))");

// A blank name means the system's zone; an unknown one gives an invalid QTimeZone, which schedule
// and parseTime test for.
QTimeZone zoneNamed(const QString& zone)
{
    return zone.trimmed().isEmpty() ? QTimeZone::systemTimeZone()
                                    : QTimeZone(zone.trimmed().toUtf8());
}

// The numbers follow the column order in Columns, so the two must be changed together.
ScheduledStart readRow(Statement& row)
{
    ScheduledStart start;
    start.entry = {row.text(0), row.text(1), row.text(2)};
    start.at = QDateTime::fromMSecsSinceEpoch(row.integer(3), QTimeZone::utc());
    start.zone = row.text(4);
    start.state = row.text(5);
    start.runUntil = row.integer(6);
    return start;
}

std::function<void()>& beforeClaims()
{
    static std::function<void()> hook;
    return hook;
}

const QString Columns =
    QStringLiteral("SELECT BroadGroup, [List], Message, StartAt, Zone, State, RunUntil FROM "
                   "ScheduledStart");

void setState(const EntryKey& entry, const QString& state, qint64 runUntil)
{
    BroadcastSql::run(QStringLiteral("UPDATE ScheduledStart SET State=?, RunUntil=? WHERE "
                                     "BroadGroup=? AND [List]=? AND Message=?"),
                      {state, runUntil, entry.group, entry.list, entry.message});
    emit ChangeNotifier::instance().entriesChanged(entry.group);
}

} // namespace

QString stateWord(State state)
{
    switch (state) {
    case State::Waiting:
        return QStringLiteral("waiting");
    case State::Due:
        return QStringLiteral("due");
    case State::Started:
        return QStringLiteral("started");
    case State::Done:
        return QStringLiteral("done");
    }
    return QString();
}

void schedule(const EntryKey& entry, const QDateTime& at, const QString& zone)
{
    BroadcastEntry row;
    if (!EntryService::find(entry, row) || row.isListRow())
        throw Error(ErrorCode::InvalidArgument,
                    QStringLiteral("The broadcast entry %1 / %2 / %3 does not exist.")
                        .arg(entry.group, entry.list, entry.message));
    if (!zoneNamed(zone).isValid())
        throw Error(ErrorCode::InvalidArgument,
                    QStringLiteral("The time zone '%1' is not known.").arg(zone));
    // The zone's own id is stored, not the text given: a blank zone becomes the name of the
    // present system zone, so the entry keeps it when that setting changes later.
    const QString zoneName = QString::fromUtf8(zoneNamed(zone).id());
    // One transaction, so a failed insert brings back the schedule that cancel deleted.
    BroadcastSql::atomically([&] {
        cancel(entry);
        BroadcastSql::run(QStringLiteral("INSERT INTO ScheduledStart (BroadGroup, [List], "
                                         "Message, StartAt, Zone, State, Owner, RunUntil) "
                                         "VALUES (?, ?, ?, ?, ?, 'waiting', '', 0)"),
                          {row.group, row.list, row.message, at.toMSecsSinceEpoch(), zoneName});
    });
    emit ChangeNotifier::instance().entriesChanged(row.group);
}

bool cancel(const EntryKey& entry)
{
    const long long removed = BroadcastSql::run(
        QStringLiteral("DELETE FROM ScheduledStart WHERE BroadGroup=? AND [List]=? AND Message=?"),
        {entry.group, entry.list, entry.message});
    if (removed > 0)
        emit ChangeNotifier::instance().entriesChanged(entry.group);
    return removed > 0;
}

std::optional<ScheduledStart> find(const EntryKey& entry)
{
    Statement row = BroadcastSql::prepare(
        Columns + QStringLiteral(" WHERE BroadGroup=? AND [List]=? AND Message=?"),
        {entry.group, entry.list, entry.message});
    if (!row.step())
        return std::nullopt;
    return readRow(row);
}

QList<ScheduledStart> all()
{
    Statement rows = BroadcastSql::prepare(
        Columns + QStringLiteral(" ORDER BY StartAt, BroadGroup, [List], Message"));
    QList<ScheduledStart> starts;
    while (rows.step())
        starts << readRow(rows);
    return starts;
}

State stateOf(const ScheduledStart& start, const QDateTime& now)
{
    if (start.state == QLatin1String("done"))
        return State::Done;
    if (start.state == QLatin1String("started"))
        return State::Started;
    // The moment itself counts as due, as in Claimable: a 09:00 start is Waiting at 08:59 and Due
    // at 09:00. A started entry whose runUntil has passed is still reported as Started, though
    // claimDue would hand it out.
    return start.at <= now ? State::Due : State::Waiting;
}

// A read lists the candidates, then one UPDATE for each tries to win it. claimUntil must be later
// than now, or the row would still meet Claimable and a second program could claim it too. An
// entry claimed at 09:00 until 09:10 can be claimed again from 09:10 unless markDone or
// releaseUntil comes first.
QList<EntryKey> claimDue(const QDateTime& now, const QString& owner, const QDateTime& claimUntil,
                         Database* db)
{
    Database& database = db ? *db : BroadcastSql::db();
    const qint64 at = now.toMSecsSinceEpoch();
    Statement candidates = database.prepare(
        QStringLiteral("SELECT rowid, BroadGroup, [List], Message FROM ScheduledStart WHERE ") +
        Claimable + QStringLiteral(" ORDER BY StartAt"));
    candidates.bindInt(1, at);
    QList<std::pair<qint64, EntryKey>> found;
    while (candidates.step())
        found.append(
            {candidates.integer(0), {candidates.text(1), candidates.text(2), candidates.text(3)}});
    // Ends the read before the pause and the updates, so that it does not stay open while other
    // programs write.
    candidates.reset();
    // Tests hold a program here, between its look and its claims, to claim meanwhile.
    pauseForTest("CORVANE_TEST_CLAIM_PAUSE");
    if (const std::function<void()> hook = beforeClaims())
        hook(); // a copy: the hook may set another
    // Each claim is one statement that looks at the row again as it changes it: of programs
    // claiming one entry at once, the first changes it and the others find it claimed.
    QList<EntryKey> claimed;
    for (const auto& [rowid, entry] : found) {
        Statement claim = database.prepare(
            QStringLiteral("UPDATE ScheduledStart SET State='started', Owner=?2, RunUntil=?3 "
                           "WHERE rowid=?4 AND ") +
            Claimable);
        claim.bindInt(1, at).bindText(2, owner).bindInt(3, claimUntil.toMSecsSinceEpoch());
        claim.bindInt(4, rowid);
        claim.exec();
        // No changed row means that the entry stopped being claimable since the look, for example
        // because another program took it or it was cancelled.
        if (database.changes() == 1)
            claimed << entry;
    }
    return claimed;
}

void setBeforeClaims(std::function<void()> hook)
{
    beforeClaims() = std::move(hook);
}

void markDone(const EntryKey& entry)
{
    // The 0 does not make the entry claimable again, since Claimable looks at RunUntil only for
    // started rows.
    setState(entry, QStringLiteral("done"), 0);
}

void releaseUntil(const EntryKey& entry, const QDateTime& until)
{
    // The state stays started, so claimDue passes over the entry until the new time and then lets
    // any program take it; a time already past frees it at once.
    setState(entry, QStringLiteral("started"), until.toMSecsSinceEpoch());
}

void removeFor(const QString& group, const QString& list, const QString& message)
{
    // An empty list widens the deletion to the whole group, whatever message holds.
    if (list.isEmpty()) {
        BroadcastSql::run(QStringLiteral("DELETE FROM ScheduledStart WHERE BroadGroup=?"), {group});
    } else if (message.isEmpty()) {
        BroadcastSql::run(
            QStringLiteral("DELETE FROM ScheduledStart WHERE BroadGroup=? AND [List]=?"),
            {group, list});
    } else {
        BroadcastSql::run(QStringLiteral("DELETE FROM ScheduledStart WHERE BroadGroup=? AND "
                                         "[List]=? AND Message=?"),
                          {group, list, message});
    }
}

QString timeText(const ScheduledStart& start)
{
    const QTimeZone zone = zoneNamed(start.zone);
    return QStringLiteral("%1 %2").arg(
        start.at.toTimeZone(zone).toString(QStringLiteral("yyyy-MM-dd HH:mm")),
        QString::fromUtf8(zone.id()));
}

bool parseTime(const QString& text, const QString& zone, QDateTime& at)
{
    const QTimeZone timeZone = zoneNamed(zone);
    if (!timeZone.isValid())
        return false;
    const QDateTime local =
        QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!local.isValid())
        return false;
    // In Europe/Paris, 2027-03-28 02:30 does not exist, because the clocks go from 02:00 to 03:00;
    // the test below refuses both an invalid moment and a shifted one.
    const QDateTime moment(local.date(), local.time(), timeZone);
    // A time that the change to summer time skips is no time of that zone.
    if (!moment.isValid() || moment.time() != local.time() || moment.date() != local.date())
        return false;
    // Written only on success: 2027-02-01 09:00 in Europe/Paris becomes 08:00 UTC.
    at = moment.toUTC();
    return true;
}

} // namespace corvane::EntrySchedule
