/*
 * Fills the test's database, through the program's own services for lists, accounts and groups,
 * and with direct SQL for members, send records and the keyed-marks moment. The builders that
 * store something get the connection from one helper that opens it first, so a test needs no
 * opening step. The list builders all end in describedList, which creates the list before
 * inserting its members. The account and entry builders only fill in values; nothing is stored
 * until the test does so.
 */
#include "support/TestData.h"

#include "broadcast/GroupService.h"
#include "core/DateText.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"
#include "lists/ListCatalog.h"
#include "lists/MemberColumns.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

namespace corvane::test::TestData {
namespace {

Database& database()
{
    Connections_DB::OpenDatabase();
    return Connections_DB::gConnection();
}

// One statement for all members, in one transaction: send tests build lists of thousands.
void addMembers(const QString& list, const QList<Member>& members)
{
    // Returning here avoids preparing a statement and opening a transaction for a list without
    // members.
    if (members.isEmpty())
        return;
    Database& db = database();
    const QStringList& columns = MemberColumns::names();
    // One mark for each name in MemberColumns, so the column list and the marks keep the same
    // length when a column is added.
    const QStringList marks(columns.size(), QStringLiteral("?"));
    db.transaction([&] {
        Statement insert =
            db.prepare(QStringLiteral("INSERT INTO Emails(%1) VALUES(%2)")
                           .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        for (const Member& values : members) {
            // The same prepared statement serves every member and must be reset before it takes
            // new values.
            insert.reset();
            insert.bindText(1, list);
            // Column 0 is the list's name, bound above, and parameters count from 1: the address,
            // values[0], belongs to column 1 and goes to parameter 2.
            for (int i = 1; i < columns.size(); ++i) {
                // value() gives an empty string past the end, so a member with only an address
                // gets NULL in all later columns.
                const QString value = values.value(i - 1);
                insert.bind(i + 1, value.isEmpty() ? QVariant() : QVariant(value));
            }
            insert.exec();
        }
    });
}

} // namespace

QString aboutList(const QString& name)
{
    return QStringLiteral("about ") + name;
}

void list(const QString& name, const QList<Member>& members)
{
    describedList(name, aboutList(name), members);
}

void describedList(const QString& name, const QString& description, const QList<Member>& members)
{
    database();
    ListCatalog::create(name, description);
    // Members are filed under the name as the catalog stores it, which may be spelled differently
    // from the one the test passed.
    addMembers(ListCatalog::storedName(name), members);
}

void listOf(const QString& name, const QStringList& addresses)
{
    QList<Member> members;
    for (const QString& address : addresses)
        members << Member{address};
    list(name, members);
}

void numberedList(const QString& name, int count)
{
    QList<Member> members;
    for (int i = 1; i <= count; ++i)
        members << Member{QStringLiteral("m%1@example.com").arg(i)};
    list(name, members);
}

// The list name is written as given, without the storedName lookup of describedList, so pass it in
// its stored spelling.
void member(const QString& list, const Member& values)
{
    addMembers(list, {values});
}

DeliveryAccount account(const QString& name)
{
    DeliveryAccount a;
    a.name = name;
    a.description = "account " + name;
    a.from = "sender@example.com";
    a.reply = "reply@example.com";
    a.smtp = "127.0.0.1";
    return a;
}

void storedAccount(const QString& name)
{
    database();
    // EXPECT rather than ASSERT: the test is marked failed with the name shown, but goes on
    // running.
    EXPECT_EQ(AccountService::create(account(name)), AccountService::SaveOutcome::Saved)
        << name.toStdString();
}

void group(const QString& name, const QString& description)
{
    database();
    EXPECT_EQ(GroupService::create(name, description), GroupService::CreateOutcome::Created)
        << name.toStdString();
}

// Only composes values: fileName serves both as the message name and as the last part of the path,
// and the file itself must be written by the test.
BroadcastEntry entry(const QString& group, const QString& list, const QString& fileName,
                     const QString& accountName)
{
    BroadcastEntry e;
    e.group = group;
    e.list = list;
    e.message = fileName;
    e.deliveryAccount = accountName;
    e.originator = "Sender";
    e.to = "<<FirstName>>";
    e.subject = "Hello";
    e.filename = TestHome::scratchFolder() + "/" + fileName;
    return e;
}

void sent(const QString& group, const QString& list, const QString& message,
          const QStringList& addresses, const QDateTime& when)
{
    Database& db = database();
    Statement entries = db.prepare(QStringLiteral(
        "SELECT count(*) FROM mainBroadGroup WHERE BroadGroup=? AND [List]=? AND Message=?"));
    entries.bindText(1, group).bindText(2, list).bindText(3, message);
    // The entry's row is added only when the count is 0, so a second call for the same entry adds
    // send records without a second entry.
    if (entries.step() && entries.integer(0) == 0) {
        Statement entry = db.prepare(QStringLiteral(
            "INSERT INTO mainBroadGroup (BroadGroup, [List], Message) VALUES (?, ?, ?)"));
        entry.bindText(1, group).bindText(2, list).bindText(3, message).exec();
    }
    Statement record =
        db.prepare(QStringLiteral("INSERT INTO sendlist (broadgroup, list_id, message, emailadd, "
                                  "lastupdated, status) VALUES (?, ?, ?, ?, ?, '1')"));
    // The default argument is an invalid QDateTime, which selects the fixed time, so that tests do
    // not depend on the clock.
    const QString time =
        when.isValid() ? DateText::format(when) : QStringLiteral("Dec 14 2026 09:12:40");
    for (const QString& address : addresses) {
        record.reset();
        record.bindText(1, group).bindText(2, list).bindText(3, message).bindText(4, address);
        record.bindText(5, time);
        record.exec();
    }
}

// There is no WHERE, so every row of KeyedMarks changes, and an empty table stays empty. The time
// is stored in UTC: 10:00 at two hours ahead of UTC becomes 08:00 with a Z at the end.
void marksKeyedSince(const QDateTime& when)
{
    Statement update = database().prepare(QStringLiteral("UPDATE KeyedMarks SET Since=?"));
    update.bindText(1, when.toUTC().toString(Qt::ISODate));
    update.exec();
}

} // namespace corvane::test::TestData
