#include "datastore/DatabaseCopy.h"

#include "core/Error.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"

#include <QStringList>

namespace corvane::DatabaseCopy {
namespace {

// Tables whose only rows in a new database are its seed rows. The copy takes the source's
// secret along, so that the links and marks of copies sent from the source keep working, and
// the moment its marks were keyed since, which its records of what was sent are read against.
bool isSeedTable(const QString& table)
{
    return table.compare(QLatin1String("SMTPoption"), Qt::CaseInsensitive) == 0 ||
           table.compare(QLatin1String("proginfo"), Qt::CaseInsensitive) == 0 ||
           table.compare(QLatin1String("DatabaseSecret"), Qt::CaseInsensitive) == 0 ||
           table.compare(QLatin1String("KeyedMarks"), Qt::CaseInsensitive) == 0;
}

long long rowCount(Database& db, const QString& table)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM [%1]").arg(table)).toLongLong();
}

// The senders of a broadcast under way and their claims belong to that run on that
// database, not to what is copied.
bool isRunState(const QString& table)
{
    return table.compare(QLatin1String("SendSender"), Qt::CaseInsensitive) == 0 ||
           table.compare(QLatin1String("SendClaim"), Qt::CaseInsensitive) == 0;
}

// The source's tables that the target has too, spelled as the SQLite side spells them.
QStringList sharedTables(Database& source, Database& target)
{
    const QStringList targetTables = target.engine().tables();
    const QStringList sourceTables = source.engine().tables();
    QStringList shared;
    for (const QString& table : sourceTables) {
        if (isRunState(table))
            continue;
        for (const QString& other : targetTables) {
            // The source decides the order of the tables. With "smtpoption" in a PostgreSQL source
            // and "SMTPoption" in an SQLite target, the list gets "SMTPoption", which is also the
            // name reported in the counts.
            if (table.compare(other, Qt::CaseInsensitive) == 0)
                shared << (source.isPostgres() ? other : table);
        }
    }
    return shared;
}

void requireNoData(Database& target, const QStringList& tables)
{
    for (const QString& table : tables) {
        const long long rows = rowCount(target, table);
        // Judged by the number of rows alone: a seed table passes with 0 or 1 rows and fails with
        // 2, while another table fails with its first row.
        if (rows > (isSeedTable(table) ? 1 : 0)) {
            throw Error(ErrorCode::InvalidArgument,
                        QStringLiteral("The database %1 already holds data (table %2); the copy "
                                       "goes only into a new, empty database.")
                            .arg(target.filePath(), table));
        }
    }
}

void copyTable(Database& source, Database& target, const QString& table)
{
    // A streaming query would not do here: on PostgreSQL it does not know its column names, and
    // the insert is built from them.
    Statement rows = source.prepare(QStringLiteral("SELECT * FROM [%1] ORDER BY rowid").arg(table));
    QStringList columns;
    for (int c = 0; c < rows.columnCount(); ++c)
        columns << QLatin1Char('[') + rows.columnName(c) + QLatin1Char(']');
    if (columns.isEmpty())
        return;
    // Naming the columns makes the copy independent of their order in the target, but each must
    // exist there. Three columns give "?,?,?". The single arg call fills all places in one pass,
    // so a "%1" inside a name is not replaced in turn.
    Statement insert = target.prepare(
        QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)")
            .arg(table, columns.join(QLatin1Char(',')),
                 QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))));
    while (rows.step()) {
        // Values count from 0 and parameters from 1, so column 0 goes to parameter 1. Each round
        // binds all parameters again, so nothing carries over from the row before.
        for (int c = 0; c < columns.size(); ++c)
            insert.bind(c + 1, rows.value(c));
        insert.exec();
        insert.reset();
    }
}

} // namespace

QList<TableCount> copy(Database& source, Database& target)
{
    const QStringList tables = sharedTables(source, target);
    requireNoData(target, tables);
    QList<TableCount> counts;
    target.transaction([&] {
        for (const QString& table : tables) {
            // Removes the seed rows, which would otherwise stand beside the source's. The check
            // above has made sure that there was nothing else to lose.
            target.exec(QStringLiteral("DELETE FROM [%1]").arg(table));
            copyTable(source, target, table);
            // Counted after the rows were read, and no transaction is opened on the source here: a
            // row another program adds in between makes the counts differ and ends the copy.
            const long long expected = rowCount(source, table);
            const long long copied = rowCount(target, table);
            if (copied != expected) {
                throw Error(ErrorCode::InvalidArgument,
                            QStringLiteral("The copy of table %1 holds %2 rows instead of %3; "
                                           "nothing was copied.")
                                .arg(table)
                                .arg(copied)
                                .arg(expected));
            }
            counts << TableCount(table, copied);
        }
    });
    return counts;
}

} // namespace corvane::DatabaseCopy
