#pragma once

#include <QObject>
#include <QString>

namespace corvane {

/// Where the services announce that stored data changed, once the change is committed.
/// Windows that show the data connect to these signals and reload themselves; no window
/// reaches into another window to refresh it. Signals are delivered on the thread that
/// emits them (the user-interface thread, where the services run).
class ChangeNotifier : public QObject
{
    Q_OBJECT

public:
    /// The notifier of the running program.
    static ChangeNotifier& instance();

signals:
    /// Lists were created, merged or deleted (deleting a list also changes entries).
    void listsChanged();
    /// Broadcast groups were created, described or deleted.
    void groupsChanged();
    /// The broadcast entries of a group changed (lists or messages added or removed, headers,
    /// accounts or send counts changed); an empty group means entries of any group.
    void entriesChanged(const QString& group);
    /// Delivery accounts were created, changed or deleted.
    void accountsChanged();
    /// Addresses were added to or removed from the suppression list.
    void suppressionsChanged();
    /// Members were added to or removed from lists (typed in, imported, validated, deleted
    /// by a search); the catalogue itself is announced by listsChanged.
    void membersChanged();

private:
    ChangeNotifier() = default;
};

} // namespace corvane
