#pragma once

#include "broadcast/EntryService.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace corvane {

class Database;

/// An entry scheduled to start at a moment.
struct ScheduledStart
{
    EntryKey entry;
    QDateTime at;        // UTC
    QString zone;        // the IANA zone the time was given in
    QString state;       // as stored: "waiting", "started" or "done"
    qint64 runUntil = 0; // started: until then (ms since 1970) the run is its claimer's
};

/// Scheduled starts of broadcast entries, kept in ScheduledStart: each entry starts once at its
/// time, by whichever program claims it first (the desktop program, corvane-cli run-due, on one
/// machine or several sharing a team database).
namespace EntrySchedule {

enum class State { Waiting, Due, Started, Done };
/// "waiting", "due", "started", "done".
QString stateWord(State state);

/// Schedules the entry (a message row) to start at the moment (UTC), given in zone; a new time
/// replaces the one before, and the entry waits again. Throws Error when the entry is no
/// message row or the zone is unknown.
void schedule(const EntryKey& entry, const QDateTime& at, const QString& zone);
/// Cancels the entry's schedule; false when it had none.
bool cancel(const EntryKey& entry);
std::optional<ScheduledStart> find(const EntryKey& entry);
/// Every scheduled entry, soonest first.
QList<ScheduledStart> all();
/// Waiting before its time, due from then on until claimed, started, done.
State stateOf(const ScheduledStart& start, const QDateTime& now);

/// Claims the entries whose time has come at now, for owner, until claimUntil: those waiting,
/// and those started whose claimer's time ran out (its run waits for its sending plan, or the
/// program died). However many programs ask at once, each such entry is claimed by one of them.
/// On db (default: the program's connection).
QList<EntryKey> claimDue(const QDateTime& now, const QString& owner, const QDateTime& claimUntil,
                         Database* db = nullptr);
/// Tests: runs in claimDue between its look at the entries due and its claims (once each call).
void setBeforeClaims(std::function<void()> hook);
/// The claimed entry's run is over: done, or not before until (its plan holds it back, or it
/// failed) when another program may take it up.
void markDone(const EntryKey& entry);
void releaseUntil(const EntryKey& entry, const QDateTime& until);
/// Forgets the schedules of removed entries (a group, a list of a group, one entry).
void removeFor(const QString& group, const QString& list = QString(),
               const QString& message = QString());

/// "2027-02-01 09:00 Europe/Paris": the time in the zone it was given in.
QString timeText(const ScheduledStart& start);
/// Reads "YYYY-MM-DD HH:MM" in zone (the system's when empty); false when it is no time of that
/// zone.
bool parseTime(const QString& text, const QString& zone, QDateTime& at);

} // namespace EntrySchedule
} // namespace corvane
