#pragma once

#include <QString>

namespace corvane {

/// Text compared without regard to letter case in every script, the same way in the program
/// and in the SQL of both engines: each character is replaced by its Unicode simple case
/// folding (CaseFolding.txt, statuses C and S), so "JÖRG" and "jörg", "ΣΩΚΡΆΤΗΣ" and
/// "σωκράτης", "БОРИС" and "борис" have one key. One character always stays one character
/// (no "ß" to "ss"), and the default folding applies, not the Turkic one: "I" folds to "i",
/// while "ı" and "İ" keep their own keys.
namespace CaseFold {

/// The folded key of text (nothing trimmed; a null text gives a null key).
QString key(const QString& text);

/// The statement that creates the SQL function FoldCase(text) on PostgreSQL, giving exactly
/// key() for every text: a translation table built from the same folding, with a quick path
/// for ASCII text. On SQLite the function is key() itself (see SqlFunctions).
QString postgresDefinition();

} // namespace CaseFold
} // namespace corvane
