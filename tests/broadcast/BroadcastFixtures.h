#pragma once

#include "broadcast/AccountService.h"
#include "broadcast/EntryService.h"
#include "broadcast/GroupService.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"
#include "support/TestHome.h"

#include <QFile>
#include <QString>

namespace corvane::test {

/// Small data builders for the broadcast tests: rows go straight into the tables.
struct BroadcastFixtures
{
    static Database& db()
    {
        Connections_DB::OpenDatabase();
        return Connections_DB::gConnection();
    }

    /// A list with `members` addresses m1@example.com ... mN@example.com.
    static void makeList(const QString& name, int members)
    {
        Statement list =
            db().prepare("INSERT INTO List_Names (lstName, Description) VALUES (?, ?)");
        list.bind(1, name).bind(2, "about " + name).exec();
        Statement member = db().prepare("INSERT INTO Emails (List_ID, EmailAdd) VALUES (?, ?)");
        for (int i = 1; i <= members; ++i) {
            member.reset();
            member.bind(1, name).bind(2, QStringLiteral("m%1@example.com").arg(i)).exec();
        }
    }

    static DeliveryAccount account(const QString& name)
    {
        DeliveryAccount a;
        a.name = name;
        a.description = "account " + name;
        a.from = "sender@example.com";
        a.reply = "reply@example.com";
        a.smtp = "127.0.0.1";
        return a;
    }

    /// A message file in the scratch folder.
    static QString messageFile(const QString& fileName, const QByteArray& content = "Hello")
    {
        const QString path = TestHome::scratchFolder() + "/" + fileName;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return path;
    }

    /// A message row for group/list with account, sent `totalSent` ("" = never).
    static BroadcastEntry message(const QString& group, const QString& list,
                                  const QString& fileName, const QString& accountName)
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

    static void addSendRecord(const QString& group, const QString& list, const QString& message,
                              const QString& address)
    {
        Statement s = db().prepare("INSERT INTO sendlist (broadgroup, list_id, message, "
                                   "emailadd, status) VALUES (?, ?, ?, ?, '1')");
        s.bind(1, group).bind(2, list).bind(3, message).bind(4, address).exec();
    }

    static long long count(const QString& sql) { return db().scalar(sql).toLongLong(); }
};

} // namespace corvane::test
