#include "datastore/ResultSet.h"

#include "core/Error.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"

namespace corvane {
namespace {

FieldType typeFromDeclaration(const QString& declared, const QVariant& sample)
{
    const QString d = declared.toUpper();
    if (d.contains(QLatin1String("BOOL")))
        return FieldType::Boolean;
    if (d.contains(QLatin1String("INT")))
        return FieldType::Integer;
    if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("DOUB")) ||
        d.contains(QLatin1String("FLOA")) || d.contains(QLatin1String("NUM")))
        return FieldType::Double;
    if (d.contains(QLatin1String("DATE")) || d.contains(QLatin1String("TIME")))
        return FieldType::Date;
    if (d.contains(QLatin1String("LONG")) || d.contains(QLatin1String("MEMO")))
        return FieldType::LongText;
    if (!d.isEmpty())
        return FieldType::Text;
    // An expression column: judge by the value it produced.
    switch (sample.typeId()) {
    case QMetaType::LongLong:
        return FieldType::Integer;
    case QMetaType::Double:
        return FieldType::Double;
    default:
        return FieldType::Text;
    }
}

QString quoted(const QString& identifier)
{
    return QLatin1Char('[') + identifier + QLatin1Char(']');
}

} // namespace

ResultSet::ResultSet(Database& db, const QString& sql)
    : m_db(&db)
{
    Statement statement = db.prepare(sql);
    const int columns = statement.columnCount();
    QStringList declared;
    QString table;
    bool oneTable = columns > 0;
    for (int c = 0; c < columns; ++c) {
        m_names << statement.columnName(c);
        declared << statement.columnDeclaredType(c);
        const QString columnTable = statement.columnTable(c);
        if (columnTable.isEmpty() || (!table.isEmpty() && table != columnTable))
            oneTable = false;
        table = columnTable;
    }
    if (oneTable)
        m_table = table;
    while (statement.step()) {
        Row row;
        row.reserve(size_t(columns));
        for (int c = 0; c < columns; ++c)
            row.push_back(statement.value(c));
        m_rows.push_back(std::move(row));
    }
    for (int c = 0; c < columns; ++c)
        m_types.push_back(
            typeFromDeclaration(declared[c], m_rows.empty() ? QVariant() : m_rows[0][size_t(c)]));
}

void ResultSet::Close()
{
    m_open = false;
    m_rows.clear();
}

QString ResultSet::FieldName(int index) const
{
    return m_names.value(index);
}

FieldType ResultSet::Type(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw Error(ErrorCode::InvalidArgument,
                    QStringLiteral("Item not found in this collection."));
    return m_types[size_t(index)];
}

int ResultSet::FieldIndex(const QString& name) const
{
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int ResultSet::checkedIndex(const QString& name) const
{
    const int index = FieldIndex(name);
    if (index < 0) {
        throw Error(ErrorCode::InvalidArgument,
                    QStringLiteral("Item %1 not found in this collection.").arg(name));
    }
    return index;
}

const ResultSet::Row& ResultSet::currentRow() const
{
    if (m_adding || m_editing)
        return m_buffer;
    if (m_pos < 0 || m_pos >= RecordCount()) {
        throw Error(ErrorCode::NoCurrentRecord,
                    QStringLiteral("Either BOF or EOF is True, or the current record has been "
                                   "deleted."));
    }
    return m_rows[size_t(m_pos)];
}

QVariant ResultSet::Fields(int index) const
{
    const Row& row = currentRow();
    if (index < 0 || index >= FieldCount())
        throw Error(ErrorCode::InvalidArgument,
                    QStringLiteral("Item not found in this collection."));
    return row[size_t(index)];
}

QVariant ResultSet::Fields(const QString& name) const
{
    return Fields(checkedIndex(name));
}

void ResultSet::SetField(int index, const QVariant& value)
{
    if (index < 0 || index >= FieldCount())
        throw Error(ErrorCode::InvalidArgument,
                    QStringLiteral("Item not found in this collection."));
    if (!m_adding && !m_editing) {
        m_original = currentRow();
        m_buffer = m_original;
        m_editing = true;
    }
    m_buffer[size_t(index)] = value;
}

void ResultSet::SetField(const QString& name, const QVariant& value)
{
    SetField(checkedIndex(name), value);
}

bool ResultSet::isEOF() const
{
    return m_rows.empty() || m_pos >= RecordCount();
}

bool ResultSet::isBOF() const
{
    return m_rows.empty() || m_pos < 0;
}

void ResultSet::MoveNext()
{
    if (isEOF())
        throw Error(ErrorCode::NoCurrentRecord, QStringLiteral("Either BOF or EOF is True."));
    ++m_pos;
}

void ResultSet::MovePrevious()
{
    if (isBOF())
        throw Error(ErrorCode::NoCurrentRecord, QStringLiteral("Either BOF or EOF is True."));
    --m_pos;
}

void ResultSet::MoveFirst()
{
    m_pos = 0;
}

void ResultSet::MoveLast()
{
    m_pos = RecordCount() - 1;
}

void ResultSet::Move(long long n)
{
    m_pos = std::clamp(m_pos + n, -1LL, RecordCount());
}

long long ResultSet::AbsolutePosition() const
{
    if (m_pos < 0 || m_pos >= RecordCount())
        return -1;
    return m_pos + 1;
}

void ResultSet::requireTable() const
{
    if (m_table.isEmpty()) {
        throw Error(ErrorCode::InvalidArgument,
                    QStringLiteral("This set of rows cannot be updated."));
    }
}

void ResultSet::AddNew()
{
    requireTable();
    m_adding = true;
    m_editing = false;
    m_buffer.assign(size_t(FieldCount()), QVariant());
}

QString ResultSet::rowMatch(const Row& row, QVariantList& binds) const
{
    QStringList conditions;
    for (int c = 0; c < FieldCount(); ++c) {
        conditions << quoted(m_names[c]) + QStringLiteral(" IS ?");
        binds << row[size_t(c)];
    }
    return QStringLiteral("rowid = (SELECT rowid FROM %1 WHERE %2 LIMIT 1)")
        .arg(quoted(m_table), conditions.join(QStringLiteral(" AND ")));
}

void ResultSet::Update()
{
    if (!m_adding && !m_editing)
        return;
    requireTable();
    QStringList columns;
    for (const QString& name : m_names)
        columns << quoted(name);
    QVariantList binds;
    QString sql;
    if (m_adding) {
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(quoted(m_table), columns.join(QLatin1Char(',')),
                       QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
        for (const QVariant& value : m_buffer)
            binds << value;
    } else {
        QStringList assignments;
        for (const QString& column : columns)
            assignments << column + QStringLiteral("=?");
        for (const QVariant& value : m_buffer)
            binds << value;
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE ")
                  .arg(quoted(m_table), assignments.join(QLatin1Char(',')));
        sql += rowMatch(m_original, binds);
    }
    Statement statement = m_db->prepare(sql);
    for (int i = 0; i < binds.size(); ++i)
        statement.bind(i + 1, binds[i]);
    statement.exec();
    if (m_adding) {
        m_rows.push_back(m_buffer);
        m_pos = RecordCount() - 1;
    } else {
        m_rows[size_t(m_pos)] = m_buffer;
    }
    m_adding = m_editing = false;
}

void ResultSet::Delete()
{
    requireTable();
    const Row row = currentRow();
    QVariantList binds;
    Statement statement = m_db->prepare(
        QStringLiteral("DELETE FROM %1 WHERE ").arg(quoted(m_table)) + rowMatch(row, binds));
    for (int i = 0; i < binds.size(); ++i)
        statement.bind(i + 1, binds[i]);
    statement.exec();
    m_rows.erase(m_rows.begin() + m_pos);
}

void ResultSet::CancelUpdate()
{
    m_adding = m_editing = false;
}

} // namespace corvane
