#pragma once

#include <QString>

namespace corvane::Connections_DB {

/// True when somewhere in text an "@" is followed directly by an ASCII letter, digit or comma,
/// and somewhere after that a "." is followed directly by one of those. Nothing else is
/// checked; lists already kept were checked against exactly this rule.
bool IsValidEmail(const QString& text);

/// Finds the next address-like word of text at or after the 1-based position start (0 counts
/// as 1) and returns it cleaned of display-name and list punctuation, or "" when there is
/// none. start is moved past the word (to the text's length when nothing more is found), so a
/// caller finds every address by calling again while start differs from the text's length.
QString ExtractNextEmail(const QString& text, long long& start);

/// Removes "<", ">" and "," punctuation around the address in word (each cut keeps the side
/// that holds the "@"); word is replaced by the result, which is also returned.
QString CleanEmail(QString& word);

} // namespace corvane::Connections_DB
