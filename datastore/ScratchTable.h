#pragma once

#include <QString>

namespace corvane {

class Database;

/// A connection's own copy of one of the program's scratch tables (temp, ImportTemp,
/// emailtmp): an empty temporary table with the same name, columns and collations that hides
/// the shared one on this connection only (on either engine). Two programs working on one
/// database never see
/// each other's rows, and the rows go with the object: the table is dropped when it is
/// destroyed (and with the connection, should the program end first). Statements prepared on
/// the table must be finished before the object goes.
class ScratchTable
{
public:
    /// Creates the temporary table; throws Error when the shared table does not exist.
    ScratchTable(Database& db, const QString& name);
    ~ScratchTable();
    ScratchTable(const ScratchTable&) = delete;
    ScratchTable& operator=(const ScratchTable&) = delete;

private:
    Database& m_db;
    QString m_name;
};

} // namespace corvane
