#pragma once

#include <QList>
#include <QString>

namespace corvane {

/// Translates the program's SQL texts, written in SQLite's dialect, into PostgreSQL's, in one
/// place, so that every service and every table of the schema works on both engines:
/// - ?, ?N parameters become $N; [Name] and "Name" become "name" (tables and columns are
///   created in lower case on PostgreSQL, so every spelling reaches the same object);
/// - ifnull, last_insert_rowid(), INSERT OR IGNORE, "x IS ?", temp./main. schema prefixes and
///   COLLATE NOCASE get their PostgreSQL forms;
/// - CREATE TABLE and ALTER TABLE ... ADD COLUMN map the declared types: text that compares
///   without regard to case (COLLATE NOCASE) becomes citext, yes/no (BOOLEAN) the domain
///   yesno (0 or 1, as SQLite stores it), INTEGER bigint; every table gets a rowid column
///   (insertion order, as SQLite's rowid), and each column keeps its original spelling and
///   declared type as its comment, so result sets report "EmailAdd", not "emailadd".
class PostgresDialect
{
public:
    struct Translation
    {
        QString sql;
        int parameterCount = 0;
        QList<int> parameters;      // the parameter numbers the text refers to
        bool mentionsRowid = false; // results show a rowid column only when asked for
    };

    static Translation translate(const QString& sqliteText);
    /// Splits a column comment written by the translation into the original name and type.
    static bool readColumnComment(const QString& comment, QString& name, QString& declaredType);
};

} // namespace corvane
