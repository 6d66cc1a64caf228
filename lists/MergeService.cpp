#include "lists/MergeService.h"

#include "core/Error.h"
#include "datastore/ChangeNotifier.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/ScratchTable.h"
#include "datastore/Statement.h"
#include "lists/ListCatalog.h"
#include "lists/MemberColumns.h"

namespace corvane {
namespace {

Database& db()
{
    return Connections_DB::gConnection();
}

// Runs one statement; its parameters ?1 ... ?4 are the first list, the second list, the new
// list and its description.
void run(const QString& sql, const QStringList& values)
{
    Statement statement = db().prepare(sql);
    const int count = statement.parameterCount();
    for (int i = 1; i <= count; ++i)
        statement.bindText(i, values.value(i - 1));
    statement.exec();
}

// The distinct trimmed, non-empty addresses of list ?N, for the scratch table.
QString copyAddresses(int parameter)
{
    return QStringLiteral("INSERT INTO emailtmp(emailadd) SELECT DISTINCT trim(EmailAdd,' ') "
                          "FROM Emails WHERE List_ID=?%1 AND ifnull(trim(EmailAdd,' '),'')<>''")
        .arg(parameter);
}

// Copies, for each assigned address, one member of the list it was assigned to: the first
// with exactly that address, else the first whose address has it with surrounding spaces.
QString copyMembersSql()
{
    QStringList values;
    for (const QString& name : MemberColumns::names().mid(1))
        values << QStringLiteral("t2.") + name;
    return QStringLiteral("INSERT INTO Emails(List_ID,%1) SELECT ?3,%2 FROM emailtmp t1 "
                          "INNER JOIN Emails t2 ON t2.rowid=coalesce("
                          "(SELECT e.rowid FROM Emails e WHERE e.List_ID=t1.List_ID "
                          "AND e.EmailAdd=t1.emailadd ORDER BY e.rowid LIMIT 1),"
                          "(SELECT e.rowid FROM Emails e WHERE e.List_ID=t1.List_ID "
                          "AND trim(e.EmailAdd,' ')=t1.emailadd ORDER BY e.rowid LIMIT 1)) "
                          "WHERE t1.List_ID<>'' ORDER BY t2.rowid")
        .arg(MemberColumns::memberFields(), values.join(QLatin1Char(',')));
}

long long distinctAddresses(const QString& first, const QString& second)
{
    Statement count = db().prepare(QStringLiteral(
        "SELECT count(*) FROM (SELECT DISTINCT trim(EmailAdd,' ') COLLATE NOCASE FROM Emails "
        "WHERE (List_ID=?1 OR List_ID=?2) AND ifnull(trim(EmailAdd,' '),'')<>'')"));
    count.bindText(1, first);
    count.bindText(2, second);
    count.step();
    return count.integer(0);
}

} // namespace

MergeService::Counts MergeService::counts(const QString& first, const QString& second)
{
    Counts counts;
    counts.first = ListCatalog::memberCount(first);
    counts.second = ListCatalog::memberCount(second);
    counts.total = counts.first + counts.second;
    counts.distinct = distinctAddresses(ListText::trimSpaces(first), ListText::trimSpaces(second));
    return counts;
}

long long MergeService::merge(const QString& first, const QString& second, const QString& newName,
                              const QString& description, const Progress& progress)
{
    // A merge cannot be stopped: the answer of each step is not asked for.
    progress.begin(10);
    const auto step = [&](long long value, const char* text) {
        progress.report(value, QString::fromLatin1(text));
    };
    const QStringList values = {ListText::trimSpaces(first), ListText::trimSpaces(second),
                                ListText::trimSpaces(newName), description};
    step(1, "Loading list...");
    if (values[2].isEmpty())
        throw Error(ListError::EmptyName,
                    QStringLiteral("Please type in a list name and it's description."));
    ListCatalog::requireOneLineName(values[2]);
    if (ListCatalog::exists(values[2])) {
        throw Error(ListError::NameTaken,
                    QStringLiteral("The list name you typed already exists in the the database.") +
                        QStringLiteral("\r\nPlease enter a new name."));
    }
    long long entries = 0;
    // The merge's own scratch rows: a merge running elsewhere on the same file has its own.
    const ScratchTable scratch(db(), QStringLiteral("emailtmp"));
    db().transaction([&] {
        step(2, "Creating new list...");
        run(QStringLiteral("INSERT INTO List_Names(lstName,Description) VALUES(?3,?4)"), values);
        step(3, "Deleting temporary data...");
        run(QStringLiteral("DELETE FROM emailtmp"), values);
        step(4, "Copying lists  to temporary file...");
        run(copyAddresses(1), values);
        step(5, "Copying lists  to temporary file...");
        run(copyAddresses(2), values);
        // One row per distinct address, marked as not yet assigned (no list has an empty
        // name, so the mark cannot be mistaken for a list).
        step(6, "Merging lists...");
        run(QStringLiteral("INSERT INTO emailtmp(emailadd,List_ID) SELECT DISTINCT emailadd,'' "
                           "FROM emailtmp"),
            values);
        run(QStringLiteral("DELETE FROM emailtmp WHERE List_ID IS NULL"), values);
        step(8, "Updating lists in temporary file...");
        run(QStringLiteral("UPDATE emailtmp SET List_ID=?1 WHERE emailadd IN (SELECT "
                           "trim(EmailAdd,' ') FROM Emails WHERE List_ID=?1)"),
            values);
        run(QStringLiteral("UPDATE emailtmp SET List_ID=?2 WHERE List_ID='' AND emailadd IN "
                           "(SELECT trim(EmailAdd,' ') FROM Emails WHERE List_ID=?2)"),
            values);
        step(7, "Removing duplicate entries...");
        step(8, "Merging and updating to new list...");
        run(copyMembersSql(), values);
        entries = db().changes();
        step(10, "Deleting temporary data...");
        run(QStringLiteral("DELETE FROM emailtmp"), values);
    });
    emit ChangeNotifier::instance().listsChanged();
    return entries;
}

} // namespace corvane
