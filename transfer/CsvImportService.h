#pragma once

#include "core/Progress.h"
#include "transfer/ImportService.h"

#include <QString>

namespace corvane {

/// Which file columns (from 1) hold the address, the first name and the last name, whether
/// the file's first line is a header to skip, and the character that separates the fields
/// (CsvDialect detects both from the file). data1 ... data10 always come from file columns 4
/// to 13, whatever the three choices are.
struct CsvColumnMap
{
    int email = 1;
    int first = 2;
    int last = 3;
    bool firstLineIsHeader = false;
    char separator = ',';
    /// With a header line: the list's data columns take the names the header gives file
    /// columns 4 to 13 (ColumnLabels); a column the header leaves unnamed keeps its name.
    bool nameDataColumns = false;
};

/// The CSV import: every record of the file whose address passes the import's address rule
/// (IsImportableEmail) becomes one member; a record with any other address is skipped as not
/// an address, a blank line is passed over, and a repeated address is skipped as a duplicate
/// (ImportService). Records and fields are read as spreadsheets write them (CsvRecord): an
/// enclosed field keeps its separators and line breaks, a doubled quote in it stands for one,
/// and a quote inside an unenclosed field is an ordinary character, so the program's own CSV
/// export reads back value for value. A stray quote never stops an import. Missing fields are
/// empty; fields after the thirteenth are ignored. Values are stored without surrounding
/// spaces.
class CsvImportService
{
public:
    /// Imports the file into the list and merges it with SaveImportedData. Progress: the
    /// file's bytes on the progress scale, described by the line's first 25 characters and
    /// "..."; stopping imports the lines read so far. Throws Error for a missing list (3265) or
    /// a bad file (53, 57, 75, 321); the list is then unchanged.
    static ImportResult importCsv(const QString& listName, const QString& path,
                                  const CsvColumnMap& columns, const Progress& progress = {});
};

} // namespace corvane
