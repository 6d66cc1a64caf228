/*
 * Turns the text of a CSS style attribute into an ordered list of property and value pairs, and
 * back into text. add() cuts the text into declarations and hands each to set(), which keeps one
 * entry per property, so the order in which styles are added decides which value wins. Lookups
 * compare names exactly and add() alone lowers their case, so callers of the other methods pass
 * lower-case names.
 */
#include "compose/CssDeclarations.h"

#include <QStringList>

namespace corvane {
namespace {

// A semicolon ends a piece outside quotes and at depth 0. In "a:url(x;y);b:1" the first one stands
// at depth 1, so the pieces are "a:url(x;y)" and "b:1".
QStringList splitDeclarations(const QString& style)
{
    QStringList parts;
    QString current;
    QChar quote;
    int depth = 0;
    for (const QChar c : style) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')') && depth > 0) {
            --depth;
        } else if (c == QLatin1Char(';') && depth == 0) {
            parts << current;
            current.clear();
            continue;
        }
        current += c;
    }
    parts << current;
    return parts;
}

} // namespace

void CssDeclarations::add(const QString& style)
{
    for (const QString& part : splitDeclarations(style)) {
        const qsizetype colon = part.indexOf(QLatin1Char(':'));
        // Skips a piece without a colon, such as the empty one after a final semicolon, or without
        // a name.
        if (colon <= 0)
            continue;
        const QString property = part.left(colon).trimmed().toLower();
        const QString value = part.mid(colon + 1).trimmed();
        if (!property.isEmpty() && !value.isEmpty())
            set(property, value);
    }
}

bool CssDeclarations::has(const QString& property) const
{
    for (const auto& declaration : m_declarations) {
        if (declaration.first == property)
            return true;
    }
    return false;
}

QString CssDeclarations::value(const QString& property) const
{
    for (const auto& declaration : m_declarations) {
        if (declaration.first == property)
            return declaration.second;
    }
    return QString();
}

void CssDeclarations::set(const QString& property, const QString& value)
{
    for (auto& declaration : m_declarations) {
        if (declaration.first == property) {
            declaration.second = value;
            return;
        }
    }
    m_declarations.append({property, value});
}

void CssDeclarations::setIfAbsent(const QString& property, const QString& value)
{
    if (!has(property))
        set(property, value);
}

void CssDeclarations::remove(const QString& property)
{
    m_declarations.removeIf([&](const auto& declaration) { return declaration.first == property; });
}

void CssDeclarations::removeStartingWith(const QString& prefix)
{
    m_declarations.removeIf(
        [&](const auto& declaration) { return declaration.first.startsWith(prefix); });
}

QString CssDeclarations::toString() const
{
    QStringList parts;
    for (const auto& declaration : m_declarations)
        parts << declaration.first + QLatin1Char(':') + declaration.second;
    return parts.join(QLatin1Char(';'));
}

} // namespace corvane
