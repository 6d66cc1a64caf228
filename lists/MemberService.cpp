/*
 * Reads and edits rows of Emails with prepared statements on the shared connection. Callers first
 * fetch ids, with memberIds in a chosen order or with memberIdsAfter in chunks, and then pass one
 * id to the methods that read, change or delete that member. A write learns from the connection's
 * change count whether its row or list was there. Adding and deleting members raise membersChanged
 * when rows were really affected; setField raises no signal, so its caller must refresh its own
 * view.
 */
#include "lists/MemberService.h"

#include "core/Error.h"
#include "datastore/AddressRules.h"
#include "datastore/ChangeNotifier.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"
#include "lists/ListCatalog.h"
#include "lists/MemberColumns.h"

#include <algorithm>

namespace corvane {
namespace {

Database& db()
{
    return Connections_DB::gConnection();
}

// A null QVariant binds as NULL, so an emptied field and one never filled look the same in the
// table.
QVariant stored(const QString& value)
{
    return value.isEmpty() ? QVariant() : QVariant(value);
}

} // namespace

MemberService::EnterOutcome MemberService::enterKeyRule(const QString& current, const QString& last)
{
    if (!Connections_DB::IsValidEmail(current))
        return EnterOutcome::InvalidCurrent;
    if (!Connections_DB::IsValidEmail(last))
        return EnterOutcome::InvalidLast;
    return EnterOutcome::StartNext;
}

long long MemberService::addMember(const QString& list, const QStringList& values)
{
    const QStringList& columns = MemberColumns::names();
    // One mark for each column after List_ID, whose value comes from the catalogue row. With 14
    // columns, parameters 1 to 13 are the values and 14 is the list name.
    QStringList marks(columns.size() - 1, QStringLiteral("?"));
    // One statement that finds the list and adds the member, so that a list deleted by
    // another window or program a moment before gets no member; the member carries the
    // list's name as the catalogue stores it.
    Statement insert =
        db().prepare(QStringLiteral("INSERT INTO Emails(%1) SELECT lstName,%2 FROM List_Names "
                                    "WHERE lstName=? LIMIT 1")
                         .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    for (int i = 1; i < columns.size(); ++i)
        insert.bind(i, stored(values.value(i - 1)));
    const QString name = ListText::trimSpaces(list);
    insert.bindText(int(columns.size()), name);
    insert.exec();
    // The SELECT found no catalogue row, so nothing was inserted. This must be asked before the
    // row id is read, which would otherwise be that of an earlier insert.
    if (db().changes() == 0) {
        throw Error(ListError::NoSuchList,
                    QStringLiteral("The list '%1' does not exist.").arg(name));
    }
    const long long id = db().scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
    emit ChangeNotifier::instance().membersChanged();
    return id;
}

QVariantList MemberService::member(long long id)
{
    Statement row = db().prepare(QStringLiteral("SELECT %1 FROM Emails WHERE rowid=?")
                                     .arg(MemberColumns::names().join(QLatin1Char(','))));
    row.bindInt(1, id);
    QVariantList values;
    if (row.step()) {
        for (int i = 0; i < row.columnCount(); ++i)
            values << row.value(i);
    }
    return values;
}

void MemberService::setField(long long id, int column, const QString& value)
{
    const QStringList& columns = MemberColumns::names();
    // A column name cannot be a bound parameter and goes into the SQL text, so the number is
    // checked first and the name taken from the fixed list.
    if (column < 0 || column >= columns.size())
        throw Error(ErrorCode::InvalidArgument,
                    QStringLiteral("Invalid procedure call or argument"));
    Statement update =
        db().prepare(QStringLiteral("UPDATE Emails SET %1=? WHERE rowid=?").arg(columns[column]));
    update.bind(1, stored(value));
    update.bindInt(2, id);
    update.exec();
    // SQLite counts a matched row as changed even when the new value equals the old, so 0 means
    // the row is gone.
    if (db().changes() == 0) {
        throw Error(
            ErrorCode::NoCurrentRecord,
            QStringLiteral("The member no longer exists: it was deleted, or its list was."));
    }
}

bool MemberService::deleteMember(long long id)
{
    Statement remove = db().prepare(QStringLiteral("DELETE FROM Emails WHERE rowid=?"));
    remove.bindInt(1, id);
    remove.exec();
    const bool removed = db().changes() > 0;
    if (removed)
        emit ChangeNotifier::instance().membersChanged();
    return removed;
}

long long MemberService::purgeEmptyAddresses()
{
    long long removed = 0;
    db().transaction([&] {
        db().exec(QStringLiteral("DELETE FROM Emails WHERE ifnull(EmailAdd,'')=''"));
        // Read straight after the DELETE, since a later write would replace the count. The signal
        // waits until the transaction is over, so receivers do not read in the middle of it.
        removed = db().changes();
    });
    if (removed > 0)
        emit ChangeNotifier::instance().membersChanged();
    return removed;
}

std::vector<long long> MemberService::memberIds(const QString& list, const QString& search,
                                                Order order)
{
    const QString part = ListText::trimSpaces(search);
    QString sql = QStringLiteral("SELECT rowid FROM Emails WHERE List_ID=?1");
    if (!part.isEmpty()) {
        // The numbered parameter ?2 serves all three comparisons with one binding. It exists only
        // when there is a search text, hence the same test before binding it.
        sql += QStringLiteral(" AND (EmailAdd LIKE ?2 ESCAPE '\\' OR FirstName LIKE ?2 ESCAPE "
                              "'\\' OR LastName LIKE ?2 ESCAPE '\\')");
    }
    if (order == Order::Name)
        sql += QStringLiteral(" ORDER BY EmailAdd, rowid");
    else if (order == Order::Domain)
        sql += QStringLiteral(" ORDER BY Mid(EmailAdd, max(InStr(EmailAdd,'@'),1)), rowid");
    Statement rows = db().prepare(sql);
    rows.bindText(1, ListText::trimSpaces(list));
    if (!part.isEmpty())
        rows.bindText(2, ListText::containsPattern(part));
    std::vector<long long> ids;
    while (rows.step())
        ids.push_back(rows.integer(0));
    // Without an order the index hands rows over by address; the editor shows them as added.
    if (order == Order::Table)
        std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<long long> MemberService::memberIdsAfter(const QString& list, long long afterId,
                                                     long long limit)
{
    // NOT INDEXED keeps SQLite on the table itself, where rows already lie in row id order: no
    // sort is needed and the scan can stop at the limit. The last id returned is the afterId of
    // the next call, and fewer ids than limit mean the end was reached.
    Statement rows = db().prepare(QStringLiteral(
        "SELECT rowid FROM Emails NOT INDEXED WHERE rowid>?2 AND List_ID=?1 ORDER BY rowid "
        "LIMIT ?3"));
    rows.bindText(1, ListText::trimSpaces(list));
    rows.bindInt(2, afterId);
    rows.bindInt(3, limit);
    std::vector<long long> ids;
    while (rows.step())
        ids.push_back(rows.integer(0));
    return ids;
}

bool MemberService::fillsTable(long long listMembers)
{
    // The highest row id stands in for the number of rows, as SQLite finds it without counting
    // them. With 1000 as the highest, 250 members pass (250 * 4 = 1000) and 249 do not; gaps left
    // by deleted rows make the test stricter.
    const long long highest =
        db().scalar(QStringLiteral("SELECT max(rowid) FROM Emails")).toLongLong();
    return listMembers > 0 && listMembers * 4 >= highest;
}

} // namespace corvane
