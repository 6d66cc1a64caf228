/*
 * Runs a query once and copies its whole result into memory, so later reads and moves never go
 * back to the database. The constructor takes names and declared types first, then the rows, and
 * derives the field types last because they may depend on the first row. After that a single
 * position drives everything: the Move methods change it, and field reads go through currentRow,
 * which throws when it lies outside the rows.
 */
#include "datastore/ResultSet.h"

#include "core/Error.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"

namespace corvane {
namespace {

// The order of the tests decides when a declaration matches several: LONGINT contains both INT and
// LONG and becomes Integer, while LONGTEXT falls through to LongText.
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
    // The sample counts only when there is no declared type; a null sample then ends as Text.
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

} // namespace

ResultSet::ResultSet(Database& db, const QString& sql)
{
    Statement statement = db.prepare(sql);
    const int columns = statement.columnCount();
    QStringList declared;
    for (int c = 0; c < columns; ++c) {
        m_names << statement.columnName(c);
        declared << statement.columnDeclaredType(c);
    }
    while (statement.step()) {
        Row row;
        row.reserve(size_t(columns));
        for (int c = 0; c < columns; ++c)
            row.push_back(statement.value(c));
        m_rows.push_back(std::move(row));
    }
    // Runs even without rows, so an empty result still has a type for each column.
    for (int c = 0; c < columns; ++c)
        m_types.push_back(
            typeFromDeclaration(declared[c], m_rows.empty() ? QVariant() : m_rows[0][size_t(c)]));
}

void ResultSet::Close()
{
    // Names and types stay readable; with the rows gone, isBOF and isEOF are both true and Fields
    // throws.
    m_open = false;
    m_rows.clear();
}

QString ResultSet::FieldName(int index) const
{
    // An index out of range gives an empty string here, whereas Type throws.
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
    // When two columns share a name, the leftmost is found.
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
    // The name is checked before the row, so an unknown name is reported even at EOF.
    return Fields(checkedIndex(name));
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
    // From the last of 3 rows the position goes from 2 to 3, which is EOF; the next call throws.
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
    // Stops at BOF or EOF instead of throwing: with 5 rows, Move(10) from position 3 gives 5 and
    // Move(-10) gives -1.
    m_pos = std::clamp(m_pos + n, -1LL, RecordCount());
}

long long ResultSet::AbsolutePosition() const
{
    if (m_pos < 0 || m_pos >= RecordCount())
        return -1;
    return m_pos + 1;
}

} // namespace corvane
