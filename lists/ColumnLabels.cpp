/*
 * Stores and reads the labels of a list's data columns, one ListColumnLabel row per named column.
 * Positions count from 1 in the table and in the callers' arguments but from 0 in the string
 * lists, hence the shifts by one. of reads a full set, headerOf and fieldCaption turn such a set
 * into display text without touching the database, and set replaces it whole.
 */
#include "lists/ColumnLabels.h"

#include "core/Error.h"
#include "datastore/ChangeNotifier.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"
#include "lists/ListCatalog.h"

namespace corvane {
namespace {

Database& db()
{
    return Connections_DB::gConnection();
}

// A label on one line: line breaks and tabs of a file's header become spaces.
QString oneLine(const QString& label)
{
    QString text = label;
    for (QChar& c : text) {
        // Line and paragraph separators are not in the control category, so they are named
        // separately.
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    // Also trims and folds runs of spaces: "Home\r\nTown" has become "Home", two spaces, "Town"
    // and ends as "Home Town".
    return text.simplified();
}

} // namespace

QStringList ColumnLabels::of(const QString& list)
{
    QStringList labels;
    // Filled with empty texts first, so a position without a row keeps its place in the result.
    for (int i = 0; i < Count; ++i)
        labels << QString();
    Statement rows = db().prepare(QStringLiteral(
        "SELECT Position, Label FROM ListColumnLabel WHERE List_ID=? ORDER BY Position"));
    rows.bindText(1, list.trimmed());
    while (rows.step()) {
        const long long position = rows.integer(0);
        // Position 3 goes to index 2; a row outside 1 to 10 is passed over rather than written
        // past the end.
        if (position >= 1 && position <= Count)
            labels[int(position - 1)] = rows.text(1);
    }
    return labels;
}

QString ColumnLabels::headerOf(const QStringList& labels, int position)
{
    // value() gives an empty text for an index outside the list, so a short list of labels falls
    // back to "Data" and the number.
    const QString label = labels.value(position - 1);
    return label.isEmpty() ? QStringLiteral("Data%1").arg(position) : label;
}

QString ColumnLabels::fieldCaption(const QStringList& labels, const QString& field)
{
    const QLatin1String prefix("Data");
    bool isNumber = false;
    const int position = field.startsWith(prefix, Qt::CaseInsensitive)
                             ? field.mid(prefix.size()).toInt(&isNumber)
                             : 0;
    // With "Town" as third label, "Data3" gives "Data3 (Town)". "Data" alone or "DataX" has no
    // number after the prefix and comes back unchanged.
    const QString label = isNumber && position >= 1 ? labels.value(position - 1) : QString();
    return label.isEmpty() ? field : QStringLiteral("%1 (%2)").arg(field, label);
}

void ColumnLabels::set(const QString& list, const QStringList& labels)
{
    // The rows are written under the catalogue's own spelling of the name, not the caller's.
    const QString stored = ListCatalog::storedName(list);
    if (stored.isEmpty()) {
        throw Error(ListError::NoSuchList,
                    QStringLiteral("The list '%1' does not exist.").arg(list.trimmed()));
    }
    // Old labels go and new ones come in one transaction, so a failure between the two does not
    // leave the list without its labels.
    db().transaction([&] {
        Statement remove =
            db().prepare(QStringLiteral("DELETE FROM ListColumnLabel WHERE List_ID=?"));
        remove.bindText(1, stored);
        remove.exec();
        Statement insert = db().prepare(
            QStringLiteral("INSERT INTO ListColumnLabel(List_ID, Position, Label) VALUES(?,?,?)"));
        for (int i = 0; i < Count && i < labels.size(); ++i) {
            const QString label = oneLine(labels[i]);
            // No row is written for an empty label, which is how a column loses its name.
            if (label.isEmpty())
                continue;
            insert.bindText(1, stored);
            insert.bindInt(2, i + 1);
            insert.bindText(3, label);
            insert.exec();
        }
    });
    emit ChangeNotifier::instance().listsChanged();
}

} // namespace corvane
