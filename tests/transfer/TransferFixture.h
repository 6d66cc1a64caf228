#pragma once

#include "core/Error.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"
#include "lists/ListCatalog.h"
#include "support/TestData.h"
#include "support/TestHome.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace corvane::test {

/// Files and lists for the import and export tests.
struct TransferFixture
{
    /// Writes bytes to a file in the test's scratch folder and returns its path.
    static QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = TestHome::scratchFolder() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }

    static QString scratch(const QString& name)
    {
        return TestHome::scratchFolder() + QLatin1Char('/') + name;
    }

    /// The list's members in the order they were added: 13 column texts each ("" for NULL).
    static QList<QStringList> members(const QString& list)
    {
        Statement rows = Connections_DB::gConnection().prepare(QStringLiteral(
            "SELECT EmailAdd,FirstName,LastName,Data1,Data2,Data3,Data4,Data5,Data6,Data7,"
            "Data8,Data9,Data10 FROM Emails WHERE List_ID=? ORDER BY rowid"));
        rows.bindText(1, list);
        QList<QStringList> result;
        while (rows.step()) {
            QStringList row;
            for (int c = 0; c < 13; ++c)
                row << rows.text(c);
            result << row;
        }
        return result;
    }

    /// Only the addresses of the list's members, in order.
    static QStringList addresses(const QString& list)
    {
        QStringList result;
        for (const QStringList& row : members(list))
            result << row[0];
        return result;
    }

    /// Every row of Emails of every list, to compare before and after a failed import.
    static QStringList allMemberRows()
    {
        Statement rows = Connections_DB::gConnection().prepare(QStringLiteral(
            "SELECT rowid, List_ID, ifnull(EmailAdd,'<null>'), ifnull(FirstName,'<null>'), "
            "ifnull(Data1,'<null>') FROM Emails ORDER BY rowid"));
        QStringList result;
        while (rows.step()) {
            QStringList row;
            for (int c = 0; c < 5; ++c)
                row << rows.text(c);
            result << row.join('|');
        }
        return result;
    }

    /// A row of 13 texts: the given ones followed by empty ones.
    static QStringList row(QStringList values)
    {
        while (values.size() < 13)
            values << QString();
        return values;
    }
};

} // namespace corvane::test
