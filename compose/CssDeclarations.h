#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace corvane {

/// The declarations of a CSS style attribute ("color:#000; margin-top:0px"), in their order,
/// each property once (a later one replaces an earlier one, as CSS reads them). Property
/// names in lower case; values as written, trimmed. Semicolons inside quotes or parentheses
/// (url(data:…;base64,…)) do not end a declaration.
class CssDeclarations
{
public:
    CssDeclarations() = default;
    explicit CssDeclarations(const QString& style) { add(style); }

    /// Adds the declarations of a style text after the ones held.
    void add(const QString& style);

    bool has(const QString& property) const;
    /// The value, or an empty text.
    QString value(const QString& property) const;
    /// Sets the value in the property's place, or last when it is new.
    void set(const QString& property, const QString& value);
    void setIfAbsent(const QString& property, const QString& value);
    void remove(const QString& property);
    /// Removes every property whose name begins with prefix ("-qt-").
    void removeStartingWith(const QString& prefix);

    bool isEmpty() const { return m_declarations.isEmpty(); }
    /// "property:value;property:value".
    QString toString() const;

private:
    QList<std::pair<QString, QString>> m_declarations;
};

} // namespace corvane
