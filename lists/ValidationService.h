#pragma once

#include "core/Progress.h"

#include <QString>

#include <vector>

namespace corvane {

/// What a validation scan found in one list, and the work that collapses it.
struct ValidationPlan
{
    /// One member that the batch removes: an invalid one, or a repeat of the previous address.
    struct Step
    {
        long long id;    // the member's row id
        bool duplicate;  // false: invalid address
        QString address; // as read, trimmed
    };

    QString list;
    long long scanned = 0; // members read before the end or the stop
    long long invalid = 0;
    long long duplicates = 0;
    bool stopped = false;    // the progress callback asked to stop
    std::vector<Step> steps; // in the order read

    bool hasProblems() const { return invalid != 0 || duplicates != 0; }
};

/// Finds the members of a list whose address fails the address rule and the members whose
/// address repeats the previous one in address order, and removes them. Works on lists of any
/// size: the scan streams the list, the plan keeps two numbers per member found.
class ValidationService
{
public:
    /// Reads the list ordered by address. A member whose trimmed address fails the address
    /// rule (an empty one too) is invalid; one whose address equals the previous valid address
    /// (letter case ignored, as the database compares) is a duplicate; any other becomes the
    /// previous address. progress gets the members read of the list's size with the first 25
    /// characters of the address and "...", whenever the progress scale moves (at most about
    /// 10,000 calls); when it returns false the scan ends there and the plan covers the
    /// members read.
    static ValidationPlan scan(const QString& list, const Progress& progress = {});

    /// Carries out a plan in one transaction: every member of the list holding an invalid
    /// address is deleted; for every repeated address exactly one member remains, a new row
    /// carrying the values (trimmed, empty as NULL) of the last member of the run in address
    /// order. Nothing changes when any statement fails. Returns the members deleted minus the
    /// copies inserted (the list's net loss).
    static long long apply(const ValidationPlan& plan);

    /// The reason a step is in the plan, as the review shows it: "not an address" or
    /// "duplicate".
    static QString reasonText(const ValidationPlan::Step& step);
    /// Writes the plan's members to a CSV file for a look before anything is deleted: the line
    /// "Email Address,Reason", then per member CR LF, its address and the reason, quoted as the
    /// CSV export quotes. An existing file is replaced. Throws Error 75 when the file cannot be
    /// written.
    static void exportPlan(const ValidationPlan& plan, const QString& path);
};

} // namespace corvane
