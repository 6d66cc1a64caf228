/*
 * Stores what a send test needs: a list, the group "Club", the account "Office", message entries
 * and the sending options. makeEntry sets up group, account and options and must run before
 * addEntry, which refers to the first two by name. setPacing belongs after makeEntry, because
 * makeEntry replaces the stored ticks.
 */
#include "support/SendFixture.h"

#include "support/TestData.h"

#include "broadcast/AccountService.h"
#include "broadcast/GroupService.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"
#include "support/TestHome.h"

#include <QFile>
#include <QFileInfo>

namespace corvane::test {

// The fields go over in table order (address, first name, last name, Data1), since
// TestData::Member is a plain string list whose positions decide the columns.
void SendFixture::makeList(const QString& list, const QList<Member>& members)
{
    QList<TestData::Member> rows;
    for (const Member& m : members)
        rows << TestData::Member{m.email, m.first, m.last, m.data1};
    TestData::describedList(list, QString(), rows);
}

EntryKey SendFixture::makeEntry(const QString& list, const QString& messagePath, int port,
                                const QString& to, const QString& subject,
                                const QString& attachment, const QString& user,
                                const QString& password, const QString& host)
{
    GroupService::create("Club", "");
    DeliveryAccount account;
    account.name = "Office";
    account.from = "news@club.example";
    account.reply = "reply@club.example";
    account.smtp = host;
    // A user name alone switches login on; a password given without one leaves authentication off.
    account.authentication = !user.isEmpty();
    account.userName = user;
    account.setPassword(password);
    AccountService::create(account);

    // Reading the stored options first keeps the values not set here, such as the block size and
    // delay.
    SendingOptions options = SendingOptionsService::read();
    options.port = port;
    options.timeout = 10;
    options.ticks = {false, false, true};
    SendingOptionsService::save(options);

    return addEntryWith(list, messagePath, to, subject, attachment);
}

EntryKey SendFixture::addEntry(const QString& list, const QString& messagePath)
{
    return addEntryWith(list, messagePath, QStringLiteral("<<FirstName>> <<LastName>>"),
                        QStringLiteral("News for <<FirstName>>"), QString());
}

EntryKey SendFixture::addEntryWith(const QString& list, const QString& messagePath,
                                   const QString& to, const QString& subject,
                                   const QString& attachment)
{
    EntryService::addList("Club", list);
    BroadcastEntry entry;
    entry.group = "Club";
    entry.list = list;
    // The entry is named by the bare file name and keeps the path beside it: "/tmp/t/a.eml" gives
    // the message "a.eml".
    entry.message = QFileInfo(messagePath).fileName();
    entry.filename = messagePath;
    entry.deliveryAccount = "Office";
    entry.originator = "Club News";
    entry.to = to;
    entry.subject = subject;
    entry.attachment = attachment;
    EntryService::addMessage(entry);
    return entry.key();
}

QString SendFixture::writeMessage(const QString& name, const QString& text)
{
    const QString path = TestHome::scratchFolder() + "/" + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text.toUtf8());
    return path;
}

void SendFixture::setPacing(const OptionTicks& ticks, int block, int blockSeconds, int delayMs)
{
    SendingOptions options = SendingOptionsService::read();
    options.ticks = ticks;
    options.block = block;
    options.blockSeconds = blockSeconds;
    options.delay = delayMs;
    SendingOptionsService::save(options);
}

QList<SendFixture::Member> SendFixture::numbered(int n)
{
    QList<Member> members;
    for (int i = 0; i < n; ++i)
        members.append({QString("m%1@x.org").arg(i), QString("F%1").arg(i), "L", ""});
    return members;
}

} // namespace corvane::test
