#pragma once

#include "datastore/BulkInsert.h"
#include "datastore/Statement.h"

#include <QStringList>

namespace corvane {

class DatabaseEngine;

/// Bulk insert on SQLite: one prepared INSERT run once per row, its values bound without a
/// copy (SQLite inside one transaction is as fast as any bulk load).
class SqliteBulkInsert : public BulkInsert
{
public:
    SqliteBulkInsert(DatabaseEngine& engine, const QString& table, const QStringList& columns);

    void add(std::string_view value) override;
    void endRow() override;
    void finish() override {}

private:
    Statement m_insert;
    int m_columns;
    int m_next = 1;
};

} // namespace corvane
