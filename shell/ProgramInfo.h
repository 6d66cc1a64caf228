#pragma once

#include <QString>

namespace corvane {

/// The program's row of proginfo: its version and support addresses, each trimmed ("" for
/// NULL or when the table is empty).
struct ProgramInfo
{
    QString ver;
    QString Email1;
    QString Email2;
    QString supportURL1;
    QString supportURL2;

    /// Opens the database when needed and reads the row. Database failures throw Error.
    static ProgramInfo read();
};

} // namespace corvane
