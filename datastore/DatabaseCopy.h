#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace corvane {

class Database;

/// Moves a whole database between the engines: every permanent table of the source, rows in
/// their order, into a target that holds nothing but the seed rows of a new database (its
/// seed rows are replaced by the source's). One transaction on the target: after a failure,
/// or a count that does not match, nothing of the copy remains.
namespace DatabaseCopy {

/// One copied table: its name and the number of rows it holds now.
using TableCount = QPair<QString, long long>;

/// Copies source into target; throws Error when the target holds data of its own, or when a
/// table's count differs after the copy.
QList<TableCount> copy(Database& source, Database& target);

} // namespace DatabaseCopy
} // namespace corvane
