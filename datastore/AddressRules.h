#pragma once

#include <QString>

#include <string_view>

namespace corvane::Connections_DB {

/// True when somewhere in text an "@" is followed directly by an ASCII letter, digit or comma,
/// and somewhere after that a "." is followed directly by one of those. Nothing else is
/// checked; lists already kept were checked against exactly this rule.
bool IsValidEmail(const QString& text);

/// The stricter rule for an address that an import stores as a member: one "@" with text on
/// both sides, then a "." that is neither the first nor the last character of the domain;
/// the character after the "@" and after some "." an ASCII letter or digit (so IsValidEmail
/// holds too); at most 254 bytes; no spaces, control characters or any of
/// , ; | < > " ( ) [ ] \ : (which are separators and punctuation of lines, never part of a
/// plain address). utf8 is the trimmed address as UTF-8.
bool IsImportableEmail(std::string_view utf8);

/// Finds the next address-like word of text at or after the 1-based position start (0 counts
/// as 1) and returns it cleaned of display-name and list punctuation, or "" when there is
/// none. start is moved past the word (to the text's length when nothing more is found), so a
/// caller finds every address by calling again while start differs from the text's length.
QString ExtractNextEmail(const QString& text, long long& start);

/// The address without the punctuation a sentence or a clause puts after it: the full stop of
/// "write to hal@example.net." and any "!", "?", ";" or ":" at its end, which no domain ends
/// in. Used where addresses are read out of running text.
QString withoutClosingPunctuation(const QString& address);

/// Removes "<", ">" and "," punctuation around the address in word (each cut keeps the side
/// that holds the "@"); word is replaced by the result, which is also returned.
QString CleanEmail(QString& word);

} // namespace corvane::Connections_DB
