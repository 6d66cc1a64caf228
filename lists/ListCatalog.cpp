/*
 * Reads and changes the catalogue of lists in List_Names, whose names link to members, entries and
 * labels in other tables. Names passed in to look up, create or remove a list are first trimmed by
 * key, so lookups and stored names follow the same rule. create checks a name before it inserts
 * the row, and remove clears the linked tables along with it. Both tell the notifier only after
 * the database work is done.
 */
#include "lists/ListCatalog.h"

#include "core/Error.h"
#include "datastore/ChangeNotifier.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"
#include "lists/MemberColumns.h"

namespace corvane {
namespace {

Database& db()
{
    return Connections_DB::gConnection();
}

QString key(const QString& name)
{
    return ListText::trimSpaces(name);
}

} // namespace

QList<ListSummary> ListCatalog::lists()
{
    // The inner count runs per list, so a list without members still appears, with 0.
    Statement rows =
        db().prepare(QStringLiteral("SELECT l.lstName, l.Description, "
                                    "(SELECT count(*) FROM Emails e WHERE e.List_ID = l.lstName) "
                                    "FROM List_Names l ORDER BY l.rowid"));
    QList<ListSummary> result;
    while (rows.step())
        result.append({rows.text(0), rows.text(1), rows.integer(2)});
    return result;
}

QStringList ListCatalog::names()
{
    Statement rows = db().prepare(QStringLiteral("SELECT lstName FROM List_Names ORDER BY rowid"));
    QStringList result;
    while (rows.step())
        result << rows.text(0);
    return result;
}

bool ListCatalog::exists(const QString& name)
{
    Statement row = db().prepare(QStringLiteral("SELECT 1 FROM List_Names WHERE lstName=?"));
    row.bindText(1, key(name));
    return row.step();
}

// Returns the name as the table spells it, or an empty text when there is no such list. Callers
// can use that as a test, since create refuses empty names.
QString ListCatalog::storedName(const QString& name)
{
    Statement row = db().prepare(QStringLiteral("SELECT lstName FROM List_Names WHERE lstName=?"));
    row.bindText(1, key(name));
    return row.step() ? row.text(0) : QString();
}

QString ListCatalog::description(const QString& name)
{
    Statement row =
        db().prepare(QStringLiteral("SELECT Description FROM List_Names WHERE lstName=?"));
    row.bindText(1, key(name));
    // An empty result can mean a missing list as well as an empty description; exists tells them
    // apart.
    return row.step() ? row.text(0) : QString();
}

long long ListCatalog::memberCount(const QString& name)
{
    Statement row = db().prepare(QStringLiteral("SELECT count(*) FROM Emails WHERE List_ID=?"));
    row.bindText(1, key(name));
    // A count without grouping yields one row even when nothing matches, so the result of step
    // needs no test.
    row.step();
    return row.integer(0);
}

CatalogTotals ListCatalog::totals()
{
    // Counts only members whose list is in the catalogue. With 10 members under a listed name and
    // 2 under an unlisted one the total is 10, though memberCount would still give 2 for the
    // latter.
    Statement row = db().prepare(
        QStringLiteral("SELECT (SELECT count(*) FROM List_Names), (SELECT count(*) FROM Emails "
                       "WHERE List_ID IN (SELECT lstName FROM List_Names))"));
    row.step();
    return {row.integer(0), row.integer(1)};
}

void ListCatalog::requireOneLineName(const QString& name)
{
    for (const QChar c : name) {
        // Tab, carriage return and line feed are control characters; U+2028 and U+2029 have
        // separator categories of their own.
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph) {
            throw Error(ListError::BadCharacter,
                        QStringLiteral("A list name cannot hold control characters such as tab "
                                       "or line feed."));
        }
    }
}

void ListCatalog::create(const QString& name, const QString& description)
{
    // The trimmed name is what gets checked and stored, while the description is stored as given.
    // The checks run from empty to bad character to taken, and the first that fails decides the
    // error.
    const QString listName = key(name);
    if (listName.isEmpty())
        throw Error(ListError::EmptyName, QStringLiteral("Please enter a list name."));
    requireOneLineName(listName);
    if (exists(listName)) {
        throw Error(ListError::NameTaken,
                    QStringLiteral("This list already exists, please enter a new list name."));
    }
    Statement insert =
        db().prepare(QStringLiteral("INSERT INTO List_Names(lstName,Description) VALUES(?,?)"));
    insert.bindText(1, listName);
    insert.bindText(2, description);
    insert.exec();
    emit ChangeNotifier::instance().listsChanged();
}

long long ListCatalog::remove(const QString& name)
{
    const QString listName = key(name);
    long long removed = 0;
    // One transaction for all five tables, so a failure part way does not leave members or entries
    // behind without their list.
    db().transaction([&] {
        const auto run = [&](const char* sql) {
            Statement statement = db().prepare(QString::fromLatin1(sql));
            statement.bindText(1, listName);
            statement.exec();
            // Must follow its own exec directly, as the next statement replaces the count.
            return db().changes();
        };
        // Only this count is returned: removing a list of 500 members gives 1, and an unknown name
        // gives 0.
        removed = run("DELETE FROM List_Names WHERE lstName=?");
        run("DELETE FROM Emails WHERE List_ID=?");
        run("DELETE FROM mainBroadGroup WHERE [List]=?");
        run("DELETE FROM sendlist WHERE list_id=?");
        run("DELETE FROM ListColumnLabel WHERE List_ID=?");
    });
    // Sent after the transaction, so listeners that read the tables again find the list gone. Both
    // signals also go out when nothing was removed.
    ChangeNotifier& notifier = ChangeNotifier::instance();
    emit notifier.listsChanged();
    emit notifier.entriesChanged(QString()); // the list's entries went in every group
    return removed;
}

} // namespace corvane
