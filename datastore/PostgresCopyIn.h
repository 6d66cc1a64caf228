#pragma once

#include "datastore/BulkInsert.h"

#include <QStringList>

#include <string>

namespace corvane {

class PostgresConnection;

/// Bulk insert on PostgreSQL: one COPY table (columns) FROM STDIN in the text format, the
/// rows sent in large pieces, so a million rows cost a few round trips instead of a million.
/// While it is open the connection runs nothing else.
class PostgresCopyIn : public BulkInsert
{
public:
    PostgresCopyIn(PostgresConnection& connection, const QString& table,
                   const QStringList& columns);
    ~PostgresCopyIn() override;
    PostgresCopyIn(const PostgresCopyIn&) = delete;
    PostgresCopyIn& operator=(const PostgresCopyIn&) = delete;

    void add(std::string_view value) override;
    void endRow() override;
    void finish() override;

    /// Appends value to out in COPY's text format: a backslash, tab, line feed and carriage
    /// return escaped with a backslash, every other byte as it is. Throws Error for a NUL
    /// character, which PostgreSQL's text cannot hold.
    static void escapeInto(std::string& out, std::string_view value);

private:
    void send();
    void abandon();

    PostgresConnection& m_connection;
    std::string m_buffer;
    int m_columns;
    int m_next = 0;
    bool m_open = false;
};

} // namespace corvane
