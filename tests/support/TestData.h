#pragma once

#include "broadcast/AccountService.h"
#include "broadcast/EntryService.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace corvane::test {

/// The tests' one set of data builders: lists and their members, delivery accounts, broadcast
/// groups and entries. Members are stored as the program stores them (an empty value is
/// NULL); the database is opened when it is not open yet.
namespace TestData {

/// A member given as its columns after List_ID in table order: address, first name, last
/// name, Data1 ... Data10. Missing columns stay NULL.
using Member = QStringList;

/// The description a list gets when a test does not choose one: "about " + name.
QString aboutList(const QString& name);

/// Creates a list (description aboutList(name)) with these members, in this order.
void list(const QString& name, const QList<Member>& members = {});
/// Creates a list with a chosen description and these members.
void describedList(const QString& name, const QString& description,
                   const QList<Member>& members = {});
/// Creates a list whose members have only these addresses.
void listOf(const QString& name, const QStringList& addresses);
/// Creates a list of `count` members m1@example.com ... mN@example.com (addresses only).
void numberedList(const QString& name, int count);
/// Adds one member to an existing list.
void member(const QString& list, const Member& values);

/// A delivery account (not stored) named name: sender@example.com, reply@example.com, SMTP
/// server 127.0.0.1, description "account " + name.
DeliveryAccount account(const QString& name);
/// Stores account(name); fails the test when it cannot.
void storedAccount(const QString& name);
/// Creates a broadcast group; fails the test when it cannot.
void group(const QString& name, const QString& description = QString());
/// Records the addresses as sent by the entry (group, list, message), as a run records them,
/// at the time given (by default Dec 14 2026 09:12:40); the entry's row is added when missing
/// (without account or file).
void sent(const QString& group, const QString& list, const QString& message,
          const QStringList& addresses, const QDateTime& when = QDateTime());
/// Sets the moment the database's copies carry keyed marks since (see KeyedMarks).
void marksKeyedSince(const QDateTime& when);
/// A message entry (not stored) of group and list for a file of the test's scratch folder,
/// sent with accountName: sender "Sender", To "<<FirstName>>", Subject "Hello".
BroadcastEntry entry(const QString& group, const QString& list, const QString& fileName,
                     const QString& accountName);

} // namespace TestData
} // namespace corvane::test
