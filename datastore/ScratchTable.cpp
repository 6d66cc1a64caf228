#include "datastore/ScratchTable.h"

#include "datastore/Database.h"

namespace corvane {

ScratchTable::ScratchTable(Database& db, const QString& name)
    : m_db(db)
    , m_name(name)
{
    // A copy left by an earlier use on this connection (one that ended in an exception before
    // its drop could run) is replaced.
    db.engine().createScratchCopy(name);
}

ScratchTable::~ScratchTable()
{
    // Nothing to report from a destructor: a table that cannot be dropped now goes with the
    // connection.
    m_db.engine().dropScratchCopy(m_name);
}

} // namespace corvane
