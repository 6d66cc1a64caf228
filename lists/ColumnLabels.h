#pragma once

#include <QString>
#include <QStringList>

namespace corvane {

/// The names a list gives its data columns Data1 … Data10 (for instance the column names of
/// the CSV file it was imported from), kept in the database per list. A column without a
/// name goes by its own ("Data1" …).
class ColumnLabels
{
public:
    /// Number of data columns that can be named.
    static constexpr int Count = 10;

    /// The names of the list's Data1 … Data10, in order; "" for a column without one. Ten
    /// empty texts for a list without names (or no such list).
    static QStringList of(const QString& list);
    /// The name column position (1 to 10) goes by: its label, or "Data" + position.
    static QString headerOf(const QStringList& labels, int position);
    /// How a merge field is offered in a field list: a named data column as "Data1 (Town)",
    /// any other field (and an unnamed column) by its own name.
    static QString fieldCaption(const QStringList& labels, const QString& field);
    /// Names the list's data columns: labels[i] names Data(i + 1); an empty (after trimming)
    /// or missing one removes that column's name. Labels are kept trimmed, on one line.
    /// Throws Error ListError::NoSuchList when there is no such list.
    static void set(const QString& list, const QStringList& labels);
};

} // namespace corvane
