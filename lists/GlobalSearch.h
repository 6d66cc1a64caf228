#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace corvane {

/// Looks addresses up across chosen lists and deletes an address from every list.
class GlobalSearch
{
public:
    /// The outcome of one address slot.
    enum class SlotState {
        Skipped, // empty address, or no list to search: the slot is left as it was
        Found,   // in at least one searched list
        NotFound,
    };

    struct Result
    {
        /// "FOUND: " + address + " -- [ " + list + " ]" per address found in a list, sorted.
        QStringList hits;
        /// One state per address given, in the same order.
        QList<SlotState> states;
    };

    /// Searches each non-empty address (surrounding spaces ignored, letter case ignored) in
    /// each of lists.
    static Result search(const QStringList& lists, const QStringList& addresses);

    /// Deletes the address from every list of the database (letter case ignored). Returns the
    /// number of members deleted; an empty address deletes nothing.
    static long long deleteAddress(const QString& address);
    /// Deletes each non-empty address from every list, all in one transaction.
    static long long deleteAddresses(const QStringList& addresses);

    /// Sorts texts as the window's sorted lists show them: without regard to letter case.
    static void sortHits(QStringList& hits);
};

} // namespace corvane
