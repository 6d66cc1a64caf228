#pragma once

#include <QString>
#include <QVariant>

#include <string_view>

namespace corvane {

/// What a database engine does for one prepared statement; Statement forwards to it. Failures
/// throw corvane::Error.
class StatementEngine
{
public:
    virtual ~StatementEngine() = default;

    virtual void bind(int index, const QVariant& value) = 0;
    /// Binds UTF-8 bytes that stay valid until the statement runs.
    virtual void bindUtf8(int index, std::string_view value) = 0;
    virtual void bindInt(int index, long long value) = 0;
    virtual int parameterCount() const = 0;
    virtual bool step() = 0;
    virtual void exec() = 0;
    virtual void reset() = 0;

    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual QString columnDeclaredType(int column) const = 0;
    virtual QVariant value(int column) const = 0;
    /// The value's UTF-8 bytes, valid until the next step ("" for NULL).
    virtual std::string_view utf8(int column) const = 0;
    virtual long long integer(int column) const = 0;
    virtual bool isNull(int column) const = 0;
};

} // namespace corvane
