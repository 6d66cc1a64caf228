/*
 * Moves two indexes inward past plain spaces; a text of spaces alone makes them meet and gives an
 * empty string.
 */
#include "core/TextTrim.h"

namespace corvane {

QString trimSpaces(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == QLatin1Char(' '))
        ++first;
    while (last > first && text[last - 1] == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

} // namespace corvane
