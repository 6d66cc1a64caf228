/*
 * Manages the rows of broadGroup and tells the rest of the program about changes through
 * ChangeNotifier. The group name is the link to mainBroadGroup, sendlist and the schedules, so
 * deleting a group also clears what is stored under its name. Signals are emitted after the
 * database work has returned.
 */
#include "broadcast/GroupService.h"

#include "broadcast/BroadcastSql.h"
#include "broadcast/EntrySchedule.h"
#include "datastore/ChangeNotifier.h"
#include "datastore/Statement.h"

namespace corvane::GroupService {

QString duplicateMessage()
{
    return QStringLiteral("This broadcast group already exists, please enter a new list name.");
}

QList<BroadcastGroup> groups()
{
    QList<BroadcastGroup> result;
    Statement rows = BroadcastSql::prepare(
        QStringLiteral("SELECT broadname, Description FROM broadGroup ORDER BY rowid"));
    while (rows.step())
        result.append({rows.text(0), rows.text(1)});
    return result;
}

QStringList groupNames()
{
    QStringList names;
    for (const BroadcastGroup& group : groups())
        names << group.name;
    return names;
}

bool exists(const QString& name)
{
    return BroadcastSql::count(QStringLiteral("SELECT count(*) FROM broadGroup WHERE broadname=?"),
                               {name}) > 0;
}

// The name is tested and inserted in one atomically block, so the test still holds at the insert.
// Only an empty name is refused up front; spaces count as a name.
CreateOutcome create(const QString& name, const QString& description)
{
    if (name.isEmpty())
        return CreateOutcome::EmptyName;
    CreateOutcome outcome = CreateOutcome::Created;
    BroadcastSql::atomically([&] {
        if (exists(name)) {
            outcome = CreateOutcome::Duplicate;
            // Leaves the lambda only; create goes on and returns Duplicate without a signal.
            return;
        }
        BroadcastSql::run(
            QStringLiteral("INSERT INTO broadGroup (broadname, Description) VALUES (?, ?)"),
            {name, description});
    });
    if (outcome == CreateOutcome::Created)
        emit ChangeNotifier::instance().groupsChanged();
    return outcome;
}

// One statement needs no separate existence check: a count of 0 means no such group.
bool describe(const QString& name, const QString& description)
{
    const bool changed =
        BroadcastSql::run(QStringLiteral("UPDATE broadGroup SET Description=? WHERE broadname=?"),
                          {description, name}) > 0;
    if (changed)
        emit ChangeNotifier::instance().groupsChanged();
    return changed;
}

// Rows left under the name would reappear in a new group created with it, so everything goes in
// one transaction. Both signals are sent even if the group did not exist.
void remove(const QString& name)
{
    BroadcastSql::atomically([&] {
        BroadcastSql::run(QStringLiteral("DELETE FROM broadGroup WHERE broadname=?"), {name});
        BroadcastSql::run(QStringLiteral("DELETE FROM mainBroadGroup WHERE BroadGroup=?"), {name});
        BroadcastSql::run(QStringLiteral("DELETE FROM sendlist WHERE broadgroup=?"), {name});
        EntrySchedule::removeFor(name);
    });
    ChangeNotifier& notifier = ChangeNotifier::instance();
    emit notifier.groupsChanged();
    emit notifier.entriesChanged(name);
}

} // namespace corvane::GroupService
