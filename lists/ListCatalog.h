#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace corvane {

/// Error numbers of the list services.
namespace ListError {
constexpr long long NameTaken = 3022;  // a list of that name (letter case ignored) exists
constexpr long long NoSuchList = 3265; // no list of that name
constexpr long long EmptyName = 5;     // a list name that is empty after trimming
constexpr long long BadCharacter = 5;  // a list name holding a control character
} // namespace ListError

/// One list of the catalogue with its member count.
struct ListSummary
{
    QString name;
    QString description;
    long long members = 0;
};

/// How many lists the catalogue holds, and how many members they hold together.
struct CatalogTotals
{
    long long lists = 0;
    long long members = 0;
};

/// The catalogue of e-mail lists (List_Names) and the lists' life: create, delete, count.
/// Names are identities and compare without regard to letter case, as the database does.
class ListCatalog
{
public:
    /// Every list in catalogue order, with its description and member count.
    static QList<ListSummary> lists();
    /// Every list name in catalogue order.
    static QStringList names();
    /// True when a list of that name exists (letter case ignored; surrounding spaces ignored).
    static bool exists(const QString& name);
    /// The stored spelling of the list's name, or "" when there is none.
    static QString storedName(const QString& name);
    /// The list's description ("" when none or no such list).
    static QString description(const QString& name);
    /// Number of members of the list.
    static long long memberCount(const QString& name);
    /// The number of lists and of their members (rows of no list are not counted).
    static CatalogTotals totals();

    /// Adds one catalogue row; writes no member. The name is kept without surrounding spaces,
    /// the description as given. Throws Error NameTaken when the name exists in any letter
    /// case, EmptyName when the name is empty.
    static void create(const QString& name, const QString& description);
    /// Throws Error ListError::BadCharacter when name holds a control character (tab, line
    /// feed, ...) or a line separator: a name is one line wherever it is shown or listed.
    static void requireOneLineName(const QString& name);

    /// Deletes the list, its members, its broadcast entries, its record of sent addresses and
    /// its column names,
    /// all in one transaction (nothing is deleted when a statement fails). Returns the number
    /// of catalogue rows removed (0 when there was no such list; the other deletes still run).
    static long long remove(const QString& name);
};

} // namespace corvane
