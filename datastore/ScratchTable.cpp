#include "datastore/ScratchTable.h"

#include "core/Error.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"

#include <sqlite3.h>

namespace corvane {
namespace {

// The column definitions of the shared table, taken from its own CREATE statement so that
// the copy keeps the declared types and the NOCASE collations the comparisons rely on.
QString columnDefinitions(Database& db, const QString& name)
{
    Statement query = db.prepare(
        QStringLiteral("SELECT sql FROM main.sqlite_master WHERE type='table' AND name=?"));
    query.bindText(1, name);
    const QString create = query.step() ? query.text(0) : QString();
    const qsizetype open = create.indexOf(QLatin1Char('('));
    if (open < 0) {
        throw Error(
            ErrorCode::InvalidArgument,
            QStringLiteral("The scratch table '%1' is missing from the database.").arg(name));
    }
    return create.mid(open);
}

} // namespace

ScratchTable::ScratchTable(Database& db, const QString& name)
    : m_db(db)
    , m_name(name)
{
    // A copy left by an earlier use on this connection (one that ended in an exception before
    // its drop could run) is replaced.
    sqlite3_exec(db.handle(),
                 QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(name).toUtf8().constData(),
                 nullptr, nullptr, nullptr);
    db.exec(QStringLiteral("CREATE TEMP TABLE %1 %2").arg(name, columnDefinitions(db, name)));
}

ScratchTable::~ScratchTable()
{
    // Nothing to report from a destructor: a table that cannot be dropped now goes with the
    // connection.
    sqlite3_exec(m_db.handle(),
                 QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(m_name).toUtf8().constData(),
                 nullptr, nullptr, nullptr);
}

} // namespace corvane
