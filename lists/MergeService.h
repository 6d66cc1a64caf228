#pragma once

#include "core/Progress.h"

#include <QString>

namespace corvane {

/// Builds a new list holding each address of two lists once.
class MergeService
{
public:
    struct Counts
    {
        long long first = 0;    // members of the first list
        long long second = 0;   // members of the second list
        long long total = 0;    // first + second
        long long distinct = 0; // distinct addresses of both (what the new list will hold)
    };

    /// The counts the merge window shows. Addresses compare trimmed and without regard to
    /// letter case; empty addresses are not counted as distinct addresses.
    static Counts counts(const QString& first, const QString& second);

    /// Creates the list newName (with description) holding, for every distinct address of the
    /// two lists, one member: the first member with that address in the first list when it
    /// holds the address, otherwise the first one in the second list, with all its names and
    /// data fields. The two lists may be the same list (a copy without repeats). Runs in one
    /// transaction: on any failure nothing is left behind and the error is thrown. Throws
    /// Error ListError::NameTaken when newName exists (letter case ignored) before writing
    /// anything. progress is told the steps 1 to 10 with their texts; its answer is ignored
    /// (a merge cannot be stopped half way). Returns the new list's member count.
    static long long merge(const QString& first, const QString& second, const QString& newName,
                           const QString& description, const Progress& progress = {});
};

} // namespace corvane
