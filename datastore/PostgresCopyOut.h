#pragma once

#include "datastore/PostgresDialect.h"
#include "datastore/StatementEngine.h"

#include <QByteArray>

#include <optional>
#include <string>
#include <vector>

namespace corvane {

class PostgresConnection;

/// A query on PostgreSQL whose rows stream through COPY (query) TO STDOUT: the server sends
/// them while the program takes them one by one, so memory stays flat and neither side waits
/// for the other, however many rows there are. COPY takes no parameters: each bound value is
/// handed to the server first as a setting of this connection (set_config, itself a bound
/// parameter) that the query reads in its place, as a text compared without regard to case
/// (so the query's text holds no $ of its own: every $N is taken for a parameter).
/// Column names and types are not known; values come back as texts. While rows are pending
/// the connection runs nothing else; a statement dropped early cancels the rest.
class PostgresCopyOut : public StatementEngine
{
public:
    PostgresCopyOut(PostgresConnection& connection, const QString& sql);
    ~PostgresCopyOut() override;
    PostgresCopyOut(const PostgresCopyOut&) = delete;
    PostgresCopyOut& operator=(const PostgresCopyOut&) = delete;

    void bind(int index, const QVariant& value) override;
    void bindUtf8(int index, std::string_view value) override;
    void bindInt(int index, long long value) override;
    int parameterCount() const override { return m_translation.parameterCount; }
    bool step() override;
    void exec() override;
    void reset() override;

    int columnCount() const override;
    QString columnName(int) const override { return QString(); }
    QString columnDeclaredType(int) const override { return QString(); }
    QVariant value(int column) const override;
    std::string_view utf8(int column) const override;
    long long integer(int column) const override;
    bool isNull(int column) const override;

    /// Splits one row of COPY's text format (without its line end) into fields, undoing the
    /// backslash escapes; a field \N is NULL. values holds the fields one after another,
    /// ends[i] where field i ends.
    static void splitRow(std::string_view row, std::string& values, std::vector<std::size_t>& ends,
                         std::vector<bool>& nulls);

private:
    void start();
    void finishCopy();
    void abandon();
    std::optional<QByteArray>& parameter(int index);
    bool hasField(int column) const;

    PostgresConnection& m_connection;
    PostgresDialect::Translation m_translation;
    std::vector<std::optional<QByteArray>> m_parameters;
    enum class State { Ready, Copying, Done } m_state = State::Ready;
    int m_columns = 0;
    bool m_onRow = false;
    std::string m_values;
    std::vector<std::size_t> m_ends;
    std::vector<bool> m_nulls;
};

} // namespace corvane
