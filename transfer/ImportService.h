#pragma once

#include "core/Progress.h"

#include <QString>

namespace corvane {

/// What one import did.
struct ImportResult
{
    QString list;             // the list's name as stored
    long long linesRead = 0;  // lines taken from the file (a skipped header line too)
    long long rowsStaged = 0; // rows written to the import's own scratch table temp
    long long membersBefore = 0;
    long long membersAfter = 0;
    bool stopped = false; // the progress asked to stop; the lines read were imported

    /// How many members the list gained.
    long long gained() const { return membersAfter - membersBefore; }
};

/// Importing members from files into a list, and the merge step every import ends with.
/// A failed import leaves the list exactly as it was: the list changes only in the one
/// transaction of SaveImportedData.
class ImportService
{
public:
    /// Text import: every address of every line (words that ExtractNextEmail finds and
    /// IsValidEmail accepts) becomes a member with only its address. The file is read as UTF-8
    /// or, when it is not UTF-8, as Windows-1252. An empty file imports nothing and succeeds.
    /// Progress: the file's bytes on the progress scale, described by the line's first 25
    /// characters and "...". Throws Error for a missing list (3265) or a bad file (53, 57, 75,
    /// 321).
    static ImportResult importText(const QString& listName, const QString& path,
                                   const Progress& progress = {});

    /// Merges the rows of temp into the list in one transaction: the members the list has keep
    /// their rows, and the rows of temp follow them in the order they were read. temp is the
    /// calling import's own temporary table (ScratchTable), so two imports at once never mix
    /// their rows. A failure rolls everything back. Tells progress that Stop no longer applies.
    static void SaveImportedData(const QString& listName, const Progress& progress = {});
};

} // namespace corvane
