/*
 * Looks addresses up in the member table list by list, and deletes them from all lists at once.
 * Search and deletion both trim an address first and pass over an empty one. Both deletions go
 * through deleteOne and announce a change only when a member was really removed.
 */
#include "lists/GlobalSearch.h"

#include "datastore/ChangeNotifier.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"
#include "lists/MemberColumns.h"

#include <algorithm>

namespace corvane {
namespace {

Database& db()
{
    return Connections_DB::gConnection();
}

// Runs the caller's prepared deletion for one address. The count is read straight after exec,
// because changes() speaks of the latest statement on the connection.
long long deleteOne(Statement& remove, const QString& address)
{
    const QString key = ListText::trimSpaces(address);
    if (key.isEmpty())
        return 0;
    remove.bindText(1, key);
    remove.exec();
    return db().changes();
}

} // namespace

GlobalSearch::Result GlobalSearch::search(const QStringList& lists, const QStringList& addresses)
{
    Result result;
    Statement find = db().prepare(
        QStringLiteral("SELECT List_ID FROM Emails WHERE List_ID=? AND EmailAdd=? LIMIT 1"));
    for (const QString& given : addresses) {
        const QString address = ListText::trimSpaces(given);
        // With no lists given, each address is Skipped, not NotFound, since nothing was looked up.
        if (address.isEmpty() || lists.isEmpty()) {
            result.states << SlotState::Skipped;
            continue;
        }
        bool found = false;
        for (const QString& list : lists) {
            find.bindText(1, ListText::trimSpaces(list));
            find.bindText(2, address);
            if (find.step()) {
                found = true;
                // Shows the list name as the member row holds it, which may differ from the one
                // passed in. An address in three lists gives three hits but one state.
                result.hits << QStringLiteral("FOUND: ") + address + QStringLiteral(" -- [ ") +
                                   find.text(0) + QStringLiteral(" ]");
            }
            // One statement serves all pairs, so it is reset after each lookup, found or not,
            // before new values are bound.
            find.reset();
        }
        result.states << (found ? SlotState::Found : SlotState::NotFound);
    }
    // Only the hits are sorted; the states must stay in step with the addresses given.
    sortHits(result.hits);
    return result;
}

long long GlobalSearch::deleteAddress(const QString& address)
{
    Statement remove = db().prepare(QStringLiteral("DELETE FROM Emails WHERE EmailAdd=?"));
    const long long removed = deleteOne(remove, address);
    if (removed > 0)
        emit ChangeNotifier::instance().membersChanged();
    return removed;
}

long long GlobalSearch::deleteAddresses(const QStringList& addresses)
{
    long long removed = 0;
    db().transaction([&] {
        Statement remove = db().prepare(QStringLiteral("DELETE FROM Emails WHERE EmailAdd=?"));
        // An address given twice counts once, as its second deletion finds no rows left.
        for (const QString& address : addresses)
            removed += deleteOne(remove, address);
    });
    if (removed > 0)
        emit ChangeNotifier::instance().membersChanged();
    return removed;
}

void GlobalSearch::sortHits(QStringList& hits)
{
    std::stable_sort(hits.begin(), hits.end(), [](const QString& a, const QString& b) {
        // Texts equal but for case are ordered by a case-sensitive comparison, so "Ann" comes
        // before "ann" whatever the input order.
        const int blind = a.compare(b, Qt::CaseInsensitive);
        return blind != 0 ? blind < 0 : a < b;
    });
}

} // namespace corvane
