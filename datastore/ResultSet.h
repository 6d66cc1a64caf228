#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace corvane {

class Database;

/// Type codes of result-set columns, numbered as the program's field reader expects.
enum class FieldType {
    Integer = 3,
    Double = 5,
    Date = 7,
    Boolean = 11,
    Text = 202,
    LongText = 203,
};

/// The rows of one SELECT, held by the program with a current row. Fields are read by name
/// (letter case ignored) or 0-based position. Read-only: changes go through SQL statements.
class ResultSet
{
public:
    ResultSet(Database& db, const QString& sql);

    bool State() const { return m_open; }
    void Close();

    int FieldCount() const { return int(m_names.size()); }
    QString FieldName(int index) const;
    FieldType Type(int index) const;
    /// The 0-based position of the named column (letter case ignored), or -1.
    int FieldIndex(const QString& name) const;

    /// Value of the current row's field; a null QVariant for NULL. Throws without a current row
    /// or for an unknown field.
    QVariant Fields(int index) const;
    QVariant Fields(const QString& name) const;

    bool isEOF() const;
    bool isBOF() const;
    void MoveNext();
    void MovePrevious();
    void MoveFirst();
    void MoveLast();
    /// Moves n rows forward (or back for negative n) from the current row.
    void Move(long long n);
    long long RecordCount() const { return static_cast<long long>(m_rows.size()); }
    /// 1-based position of the current row, -1 when there is none.
    long long AbsolutePosition() const;

private:
    using Row = std::vector<QVariant>;
    const Row& currentRow() const;
    int checkedIndex(const QString& name) const;

    bool m_open = true;
    QStringList m_names;
    std::vector<FieldType> m_types;
    std::vector<Row> m_rows;
    long long m_pos = 0; // index into m_rows; -1 = BOF, size = EOF
};

} // namespace corvane
