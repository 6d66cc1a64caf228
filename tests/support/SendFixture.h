#pragma once

#include "broadcast/EntryService.h"
#include "broadcast/SendingOptions.h"

#include <QString>
#include <QStringList>

namespace corvane::test {

/// A ready-to-send broadcast for the delivery tests: a list with members, a group, an account
/// pointing at the test server, a message row and the sending options.
struct SendFixture
{
    struct Member
    {
        QString email, first, last, data1;
    };

    /// Creates the list (no description) with its members, through TestData::list.
    static void makeList(const QString& list, const QList<Member>& members);
    /// Creates group, account and message entry for the list, and the sending options with the
    /// server's port and no time delays. Returns the entry's key.
    static EntryKey makeEntry(const QString& list, const QString& messagePath, int port,
                              const QString& to = QStringLiteral("<<FirstName>> <<LastName>>"),
                              const QString& subject = QStringLiteral("News for <<FirstName>>"),
                              const QString& attachment = QString(),
                              const QString& user = QString(), const QString& password = QString(),
                              const QString& host = QStringLiteral("127.0.0.1"));
    /// Adds an entry for another list to the group and account that makeEntry made.
    static EntryKey addEntry(const QString& list, const QString& messagePath);
    /// Writes a message file into the test's scratch folder and returns its path.
    static QString writeMessage(const QString& name, const QString& text);
    /// Sets the pacing ticks and numbers of the stored options (port and time-out kept).
    static void setPacing(const OptionTicks& ticks, int block, int blockSeconds, int delayMs);

private:
    static EntryKey addEntryWith(const QString& list, const QString& messagePath, const QString& to,
                                 const QString& subject, const QString& attachment);

public:
    /// n members named m0@x.org … with first names F0 …
    static QList<Member> numbered(int n);
};

} // namespace corvane::test
