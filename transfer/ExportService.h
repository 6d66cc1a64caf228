#pragma once

#include "core/Progress.h"

#include <QString>

class QIODevice;

namespace corvane {

/// The two export layouts.
enum class ExportFormat {
    Text, // "Email Address,First Name,Last Name", then address,first,last per member
    Csv,  // the thirteen member columns under their names, quoted where needed
};

/// What one export wrote.
struct ExportResult
{
    long long members = 0;  // members of the list
    long long written = 0;  // member lines written
    bool emptyList = false; // the list has no members ("This list does not contain any emails.")
    bool stopped = false;   // the progress asked to stop; the file keeps the lines written
};

/// Writes the members of a list to a file, in the order they were added, streaming (memory
/// stays small whatever the list's size). Values are written without surrounding spaces, an
/// empty or missing one as nothing. Files are UTF-8 without a byte-order mark; line ends are
/// CR LF. An existing file of the name is replaced.
///
/// Text: the header line, then one line per member, each line followed by CR LF (an empty list
/// gives the header line alone). Values are written as they are, without quoting.
/// CSV: the header line of the column names, then CR LF before each member line, so nothing
/// follows the last line (an empty list gives an empty file). Each value goes through
/// General::CSVProcess: quoted, with inner quotes doubled, when it holds a comma, a quote, a
/// CR or an LF, so a spreadsheet reads it back as it was.
class ExportService
{
public:
    /// Exports into the file at path. Progress: the member's position of the member count,
    /// described by its address and "...". Throws Error for a missing list (3265) or a file
    /// that cannot be created or written (75).
    static ExportResult exportList(const QString& listName, const QString& path,
                                   ExportFormat format, const Progress& progress = {});

    /// The CSV layout written to an open device (for instance standard output), exactly as
    /// the CSV export writes its file.
    static ExportResult writeCsv(const QString& listName, QIODevice& out,
                                 const Progress& progress = {});
};

} // namespace corvane
