#pragma once

#include "core/Progress.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace corvane {

/// Why an import did not store a row of its file.
enum class SkipReason {
    NotAnAddress, // the address field fails the import's address rule (IsImportableEmail)
    Duplicate,    // the list has the address already, or an earlier row of the file had it
};

/// One row of the file that was not stored.
struct SkippedRow
{
    long long line = 0; // the file line (from 1) where the row begins
    SkipReason reason = SkipReason::NotAnAddress;
};

/// What one import did.
struct ImportResult
{
    QString list;                    // the list's name as stored
    long long linesRead = 0;         // lines taken from the file (a skipped header line too)
    long long rowsStaged = 0;        // rows written to the import's own scratch table temp
    long long imported = 0;          // rows stored as members
    std::vector<SkippedRow> skipped; // rows not stored, in file order
    long long membersBefore = 0;
    long long membersAfter = 0;
    bool stopped = false; // the progress asked to stop; the lines read were imported

    /// How many members the list gained.
    long long gained() const { return membersAfter - membersBefore; }
    /// "N imported, M skipped".
    QString summary() const;
    /// One text per skipped row, "Line L: reason", at most limit of them, followed by
    /// "... and K more" when there are more.
    QStringList skippedLines(int limit) const;
    /// The reason as the program writes it: "not an address", "duplicate".
    static QString reasonText(SkipReason reason);
};

/// Importing members from files into a list, and the merge step every import ends with.
/// A failed import leaves the list exactly as it was: the list changes only in the one
/// transaction of SaveImportedData. Before the merge, every staged row whose address the list
/// holds already, or an earlier row of the same file holds (letter case ignored, as the
/// database compares), is dropped and reported as a duplicate.
class ImportService
{
public:
    /// Text import: every address of every line (words that ExtractNextEmail finds and
    /// IsValidEmail accepts) becomes a member with only its address; a word that passes
    /// IsValidEmail but not the import's stricter rule (IsImportableEmail) is skipped as not an
    /// address. The file is read as UTF-8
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
    /// What SaveImportedData says as it begins, also said by an import that stored its rows in
    /// the list directly.
    static void announceSaving(const Progress& progress);
};

} // namespace corvane
