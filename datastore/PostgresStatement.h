#pragma once

#include "datastore/PostgresDialect.h"
#include "datastore/StatementEngine.h"

#include <QByteArray>

#include <optional>
#include <vector>

struct pg_result;

namespace corvane {

class PostgresConnection;

/// A statement on a PostgreSQL connection. The first run sends text and values in one round
/// trip; a statement run again (an import's insert, a send record) is prepared on the server
/// once and only its values travel after that. Results come back whole.
class PostgresStatement : public StatementEngine
{
public:
    PostgresStatement(PostgresConnection& connection, const QString& sql);
    ~PostgresStatement() override;
    PostgresStatement(const PostgresStatement&) = delete;
    PostgresStatement& operator=(const PostgresStatement&) = delete;

    void bind(int index, const QVariant& value) override;
    void bindUtf8(int index, std::string_view value) override;
    void bindInt(int index, long long value) override;
    int parameterCount() const override { return m_translation.parameterCount; }
    bool step() override;
    void exec() override;
    void reset() override;

    int columnCount() const override;
    QString columnName(int column) const override;
    QString columnDeclaredType(int column) const override;
    QVariant value(int column) const override;
    std::string_view utf8(int column) const override;
    long long integer(int column) const override;
    bool isNull(int column) const override;

private:
    struct Parameter
    {
        std::optional<QByteArray> value; // NULL when empty
        unsigned type = 0;               // 0: let the server infer it from the text
        bool binary = false;
    };

    void run();
    void clearResult();
    void describe() const;
    pg_result* shape() const; // the result that describes the columns
    int engineColumn(int column) const;
    void computeVisibleColumns(pg_result* result) const;
    Parameter& parameter(int index);

    PostgresConnection& m_connection;
    PostgresDialect::Translation m_translation;
    std::vector<Parameter> m_parameters;
    pg_result* m_result = nullptr;
    mutable pg_result* m_description = nullptr;
    mutable std::vector<int> m_visible; // result columns shown (a rowid only when asked for)
    long long m_row = -1;
    int m_runs = 0;
    QByteArray m_preparedName;
    std::vector<unsigned> m_preparedTypes;
};

} // namespace corvane
