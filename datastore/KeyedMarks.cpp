/*
 * Stores a moment as ISO text in the KeyedMarks table and reads it back; ensure must have run
 * before since can answer.
 */
#include "datastore/KeyedMarks.h"

#include "core/Error.h"
#include "core/LocalClock.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"

namespace corvane::KeyedMarks {

void ensure(Database& db)
{
    if (db.scalar(QStringLiteral("SELECT count(*) FROM KeyedMarks")).toLongLong() > 0)
        return;
    Statement insert = db.prepare(QStringLiteral("INSERT INTO KeyedMarks (Since) VALUES (?)"));
    // ISODate drops the milliseconds (10:00:00.900 becomes 10:00:00Z), and the Z makes since read
    // the text back as UTC.
    insert.bindText(1, LocalClock::now().toUTC().toString(Qt::ISODate));
    insert.exec();
}

QDateTime since(Database& db)
{
    // On an empty table min gives NULL, whose empty text parses to an invalid date and so throws
    // below.
    const QDateTime moment = QDateTime::fromString(
        db.scalar(QStringLiteral("SELECT min(Since) FROM KeyedMarks")).toString(), Qt::ISODate);
    if (!moment.isValid())
        throw Error(ErrorCode::InvalidArgument,
                    QStringLiteral("The database %1 does not say since when its copies carry "
                                   "keyed marks; it was changed by hand.")
                        .arg(db.filePath()));
    return moment;
}

} // namespace corvane::KeyedMarks
