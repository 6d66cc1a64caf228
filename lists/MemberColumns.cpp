/*
 * Supplies the member column names that SQL texts are built from, and the text rules that go with
 * them: trimming, comparing and LIKE patterns. The order of the names gives the column numbers, so
 * memberFields cuts its list out of names rather than holding a second one.
 */
#include "lists/MemberColumns.h"

#include "core/TextTrim.h"

namespace corvane::MemberColumns {

const QStringList& names()
{
    static const QStringList columns = [] {
        QStringList list = {QStringLiteral("List_ID"), QStringLiteral("EmailAdd"),
                            QStringLiteral("FirstName"), QStringLiteral("LastName")};
        for (int i = 1; i <= 10; ++i)
            list << QStringLiteral("Data%1").arg(i);
        return list;
    }();
    return columns;
}

QString memberFields()
{
    return names().mid(1).join(QLatin1Char(','));
}

} // namespace corvane::MemberColumns

namespace corvane::ListText {

QString trimSpaces(const QString& text)
{
    return corvane::trimSpaces(text);
}

bool sameText(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        // Only A to Z fold, by adding 32 ("A", 65, becomes 97); "Ä" and "ä" stay different.
        if (x >= 'A' && x <= 'Z')
            x = char16_t(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = char16_t(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

QString startsWithPattern(const QString& prefix)
{
    QString pattern;
    pattern.reserve(prefix.size() + 8);
    for (const QChar c : prefix) {
        // A backslash goes before each wildcard and each backslash: "5%_a" becomes "5\%\_a%",
        // where only the last "%" still matches freely.
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    return pattern + QLatin1Char('%');
}

QString containsPattern(const QString& part)
{
    return QLatin1Char('%') + startsWithPattern(part);
}

} // namespace corvane::ListText
