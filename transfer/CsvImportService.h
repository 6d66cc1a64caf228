#pragma once

#include "core/Progress.h"
#include "transfer/ImportService.h"

#include <QString>

namespace corvane {

/// Which file columns (from 1) hold the address, the first name and the last name, and
/// whether the file's first line is a header to skip. data1 ... data10 always come from file
/// columns 4 to 13, whatever the three choices are.
struct CsvColumnMap
{
    int email = 1;
    int first = 2;
    int last = 3;
    bool firstLineIsHeader = false;
};

/// The CSV import: every record of a comma-separated file becomes one member (no address test;
/// an empty address is kept too). Records and fields are read as spreadsheets write them
/// (CsvRecord): an enclosed field keeps its commas and line breaks, a doubled quote in it
/// stands for one, and a quote inside an unenclosed field is an ordinary character, so the
/// program's own CSV export reads back value for value. A stray quote never stops an import.
/// Missing fields are empty; fields after the thirteenth are ignored. Values are stored
/// without surrounding spaces.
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
