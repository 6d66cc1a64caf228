/*
 * Opens the database, then copies the first row of progINFO into a ProgramInfo; further rows are
 * not read.
 */
#include "shell/ProgramInfo.h"

#include "datastore/Connections_DB.h"

namespace corvane {

ProgramInfo ProgramInfo::read()
{
    using namespace Connections_DB;
    OpenDatabase();
    const auto rs = OpenResultSet(BuildSelect(QStringLiteral("progINFO"), QString(), QString()));
    ProgramInfo info;
    // An empty table is no error: the caller gets empty strings.
    if (rs->isEOF())
        return info;
    // Borrows rs, so it is used only while the result set is alive.
    const auto field = [&rs](const char* name) {
        return FieldValue(*rs, QString::fromLatin1(name)).toString().trimmed();
    };
    info.ver = field("ver");
    info.Email1 = field("Email1");
    info.Email2 = field("Email2");
    info.supportURL1 = field("supportURL1");
    info.supportURL2 = field("supportURL2");
    return info;
}

} // namespace corvane
