#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace corvane {

/// One broadcast group: its name (the identity, never renamed) and a free description.
struct BroadcastGroup
{
    QString name;
    QString description;
};

/// Broadcast groups (rows of broadGroup): create, describe, list and delete. Names are
/// compared without regard to letter case, as the table's key does.
namespace GroupService {

enum class CreateOutcome { Created, EmptyName, Duplicate };

/// The warning shown when a name is already used.
QString duplicateMessage();

/// Every group in the order they were created.
QList<BroadcastGroup> groups();
QStringList groupNames();
bool exists(const QString& name);
/// Stores a new group with its name and description exactly as given. Refuses an empty name
/// and a name already used; nothing is written then.
CreateOutcome create(const QString& name, const QString& description);
/// Rewrites the description of an existing group; false when there is no such group.
bool describe(const QString& name, const QString& description);
/// Deletes the group, its entries (mainBroadGroup) and the record of what was sent for them
/// (sendlist), all in one transaction; other groups are untouched.
void remove(const QString& name);

} // namespace GroupService
} // namespace corvane
