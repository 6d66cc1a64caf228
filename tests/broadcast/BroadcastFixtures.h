/*
 * Gives the broadcast tests short ways to write a message file, add a send record and count rows,
 * with the database helpers all going through db().
 */
#pragma once

#include "broadcast/AccountService.h"
#include "broadcast/EntryService.h"
#include "broadcast/GroupService.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"
#include "support/TestData.h"
#include "support/TestHome.h"

#include <QFile>
#include <QString>

namespace corvane::test {

/// Helpers of the broadcast tests beyond the shared builders of support/TestData: message
/// files, send records and counts.
struct BroadcastFixtures
{
    static Database& db()
    {
        // Opening comes before every use of the connection, so a helper also works as the first
        // database call of a test.
        Connections_DB::OpenDatabase();
        return Connections_DB::gConnection();
    }

    /// A message file in the scratch folder.
    static QString messageFile(const QString& fileName, const QByteArray& content = "Hello")
    {
        const QString path = TestHome::scratchFolder() + "/" + fileName;
        QFile file(path);
        // Opening for writing only empties an existing file, so a repeated name replaces the
        // content.
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return path;
    }

    static void addSendRecord(const QString& group, const QString& list, const QString& message,
                              const QString& address)
    {
        // The values are bound, so names with quotes can be used.
        Statement s = db().prepare("INSERT INTO sendlist (broadgroup, list_id, message, "
                                   "emailadd, status) VALUES (?, ?, ?, ?, '1')");
        s.bind(1, group).bind(2, list).bind(3, message).bind(4, address).exec();
    }

    // For queries that give a single number.
    static long long count(const QString& sql) { return db().scalar(sql).toLongLong(); }
};

} // namespace corvane::test
