#pragma once

#include <QString>
#include <QStringList>

namespace corvane::MemberColumns {

/// Positions of the member columns of Emails, in table order.
enum Column {
    ListId = 0,
    EmailAdd = 1,
    FirstName = 2,
    LastName = 3,
    Data1 = 4,
    Count = 14,
};

/// The names of the fourteen columns of Emails in table order (List_ID, EmailAdd, FirstName,
/// LastName, Data1 ... Data10).
const QStringList& names();
/// The thirteen columns after List_ID, joined by "," (the column list of exports and copies).
QString memberFields();

} // namespace corvane::MemberColumns

namespace corvane::ListText {

/// Text with the surrounding spaces removed (only spaces, as the program's SQL literals and
/// field reads trim).
QString trimSpaces(const QString& text);
/// Equality as the database compares text: ASCII letters without regard to case, every other
/// character by its code.
bool sameText(const QString& a, const QString& b);
/// A LIKE pattern matching every text that begins with prefix, where "%", "_" and "\" typed by
/// the user are plain characters; use it with ESCAPE '\'.
QString startsWithPattern(const QString& prefix);
/// A LIKE pattern matching every text that holds part anywhere, with the same escapes.
QString containsPattern(const QString& part);

} // namespace corvane::ListText
