#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <string_view>

namespace corvane {

class StatementEngine;

/// A prepared SQL statement on an open connection (either engine): bind values, step through
/// rows, read columns. Used where rows are walked without holding them all in memory (large
/// lists). Failures throw corvane::Error with the engine's error code and message.
class Statement
{
public:
    explicit Statement(std::unique_ptr<StatementEngine> engine);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;

    /// Binds a value to the 1-based parameter; a null QVariant binds NULL.
    Statement& bind(int index, const QVariant& value);
    Statement& bindText(int index, const QString& value);
    /// Binds UTF-8 bytes that must stay valid until the statement has run.
    Statement& bindUtf8(int index, std::string_view value);
    Statement& bindInt(int index, long long value);
    /// Number of parameters the statement's text holds (the highest ?N).
    int parameterCount() const;
    /// Advances to the next row; false when there is none (the statement has finished).
    bool step();
    /// Runs a statement that returns no rows.
    void exec();
    /// Clears bindings and rewinds, so the statement can run again with new values.
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    /// The column's declared type in its table ("" for an expression).
    QString columnDeclaredType(int column) const;
    /// The value of the current row's column; a null QVariant for NULL.
    QVariant value(int column) const;
    /// The value as text ("" for NULL).
    QString text(int column) const;
    /// The value's UTF-8 bytes, valid until the next step ("" for NULL).
    std::string_view utf8(int column) const;
    long long integer(int column) const;
    bool isNull(int column) const;

private:
    std::unique_ptr<StatementEngine> m_engine;
};

} // namespace corvane
