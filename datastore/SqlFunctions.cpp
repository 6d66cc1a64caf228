/*
 * Gives SQLite and PostgreSQL the same set of text and condition functions: C callbacks that
 * SQLite runs inside its queries, and CREATE FUNCTION statements for PostgreSQL. A callback reads
 * its arguments from sqlite3_value and hands its result back through the context; nothing is kept
 * between calls. Most callbacks answer a NULL argument with NULL before they look at anything
 * else. The two sets mirror each other, so a changed rule has to be changed on both sides.
 */
#include "datastore/SqlFunctions.h"

#include "core/TextTrim.h"
#include "datastore/CaseFold.h"

#include <QString>

#include <sqlite3.h>

#include <string>

namespace corvane::SqlFunctions {
namespace {

// The text pointer is fetched before the byte count, because the first call may convert the value
// and the count is then that of the converted text. The number 42 reads as "42", NULL as a null
// QString.
QString argText(sqlite3_value* value)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return text ? QString::fromUtf8(text, sqlite3_value_bytes(value)) : QString();
}

void resultText(sqlite3_context* context, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once; utf8 is gone when this function
    // returns. A null or empty QString comes out as empty text, not as NULL.
    sqlite3_result_text64(context, utf8.constData(), utf8.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// Counterpart of STRICT in the PostgreSQL definitions. iif and isNull do without it, since NULL is
// a meaningful argument for them.
bool anyNull(int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    }
    return false;
}

// Len(text): number of characters; NULL stays NULL.
void len(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    sqlite3_result_int64(context, argText(argv[0]).size());
}

// Mid(text, start[, length]): characters from the 1-based start.
void mid(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    const QString text = argText(argv[0]);
    const long long start = sqlite3_value_int64(argv[1]);
    if (start < 1)
        return sqlite3_result_error(context, "Invalid procedure call or argument", -1);
    // -1 is how QString::mid is told "up to the end". A -1 passed in the query is still refused,
    // because the next test looks at argc too. Mid('broadcast', 6, 4) takes 4 characters from
    // index 5: "cast".
    const long long length = argc > 2 ? sqlite3_value_int64(argv[2]) : -1;
    if (argc > 2 && length < 0)
        return sqlite3_result_error(context, "Invalid procedure call or argument", -1);
    resultText(context, text.mid(qsizetype(start - 1), qsizetype(length)));
}

// InStr([start,] text, sought): 1-based position of sought at or after start, else 0.
void inStr(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    const int offset = argc == 3 ? 1 : 0;
    const long long start = argc == 3 ? sqlite3_value_int64(argv[0]) : 1;
    if (start < 1)
        return sqlite3_result_error(context, "Invalid procedure call or argument", -1);
    const QString text = argText(argv[offset]);
    const QString sought = argText(argv[offset + 1]);
    if (start > text.size() + 1)
        return sqlite3_result_int64(context, 0);
    // indexOf counts from 0 and answers -1 for no match, so adding 1 gives both the 1-based
    // position and the 0. InStr(3, 'banana', 'an') searches from index 2, finds index 3 and
    // returns 4.
    sqlite3_result_int64(context, text.indexOf(sought, qsizetype(start - 1)) + 1);
}

// IIf(condition, whenTrue, whenFalse).
void iif(sqlite3_context* context, int, sqlite3_value** argv)
{
    // A NULL condition counts as false. Text is read as a number: '2' is true, 'abc' reads as 0
    // and is false.
    const bool condition =
        sqlite3_value_type(argv[0]) != SQLITE_NULL && sqlite3_value_double(argv[0]) != 0.0;
    sqlite3_result_value(context, condition ? argv[1] : argv[2]);
}

// IsNull(value): 1 for NULL, else 0.
void isNull(sqlite3_context* context, int, sqlite3_value** argv)
{
    sqlite3_result_int(context, sqlite3_value_type(argv[0]) == SQLITE_NULL ? 1 : 0);
}

// Trim(text): leading and trailing spaces removed (only the space character).
void trim(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    resultText(context, trimSpaces(argText(argv[0])));
}

// String(n, character): the first character of the second argument repeated n times.
void repeatString(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    const long long count = sqlite3_value_int64(argv[0]);
    const QString character = argText(argv[1]);
    if (count < 0 || character.isEmpty())
        return sqlite3_result_error(context, "Invalid procedure call or argument", -1);
    resultText(context, QString(qsizetype(count), character.at(0)));
}

// FoldCase(text): the text's case-folded key (CaseFold), for comparisons in every script.
void foldCase(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    // The member query calls this once per member: an ASCII address (nearly all of them) is
    // folded on its bytes, without a trip through QString.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int size = sqlite3_value_bytes(argv[0]);
    std::string folded(text, size_t(size));
    // The loop folds a copy, so the argument is still whole when a non-ASCII byte turns up midway
    // and the full text goes to CaseFold::key instead. The ASCII rule is thus written a second
    // time here and has to agree with CaseFold's.
    for (char& c : folded) {
        // Where char is signed, a byte such as 0xC3 is negative and would pass for ASCII without
        // the cast.
        if (static_cast<unsigned char>(c) >= 0x80)
            return resultText(context, CaseFold::key(argText(argv[0])));
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    sqlite3_result_text64(context, folded.data(), folded.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// SQLITE_DETERMINISTIC promises SQLite that equal arguments give equal results, so a function
// added here must not depend on the clock or on stored state.
void add(sqlite3* db, const char* name, int argc,
         void (*function)(sqlite3_context*, int, sqlite3_value**))
{
    sqlite3_create_function_v2(db, name, argc, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               function, nullptr, nullptr, nullptr);
}

} // namespace

// SQLite looks functions up by name and argument count, hence two entries where an argument is
// optional. They belong to this connection alone, so each new connection needs the call. Trim
// replaces SQLite's built-in one-argument trim.
void registerAll(sqlite3* db)
{
    add(db, "Len", 1, len);
    add(db, "Mid", 2, mid);
    add(db, "Mid", 3, mid);
    add(db, "InStr", 2, inStr);
    add(db, "InStr", 3, inStr);
    add(db, "IIf", 3, iif);
    add(db, "IsNull", 1, isNull);
    add(db, "Trim", 1, trim);
    add(db, "String", 2, repeatString);
    add(db, "FoldCase", 1, foldCase);
}

QStringList postgresDefinitions()
{
    // The error text is the one the SQLite functions give.
    const QString fail = QStringLiteral("RAISE EXCEPTION 'Invalid procedure call or argument'");
    // Inside $f$ quotes the single quotes of fail need no doubling. substr and repeat take int, so
    // least() caps a bigint at 2147483647 where the cast would fail. The two-argument instr calls
    // the three-argument one and has to follow it. isnull(text) exists because an untyped literal
    // cannot be matched to anyelement. instr(3, 'banana', 'an') finds 'an' at 2 in 'nana' and
    // returns 2 + 3 - 1 = 4.
    return {
        QStringLiteral("CREATE OR REPLACE FUNCTION len(t text) RETURNS bigint LANGUAGE sql "
                       "IMMUTABLE STRICT AS $f$SELECT char_length(t)::bigint$f$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION mid(t text, start bigint) RETURNS text "
                       "LANGUAGE plpgsql IMMUTABLE STRICT AS $f$BEGIN IF start < 1 THEN %1; "
                       "END IF; RETURN substr(t, least(start, 2147483647)::int); END$f$")
            .arg(fail),
        QStringLiteral("CREATE OR REPLACE FUNCTION mid(t text, start bigint, length bigint) "
                       "RETURNS text LANGUAGE plpgsql IMMUTABLE STRICT AS $f$BEGIN IF start < 1 "
                       "OR length < 0 THEN %1; END IF; RETURN substr(t, least(start, "
                       "2147483647)::int, least(length, 2147483647)::int); END$f$")
            .arg(fail),
        QStringLiteral("CREATE OR REPLACE FUNCTION instr(start bigint, t text, sought text) "
                       "RETURNS bigint LANGUAGE plpgsql IMMUTABLE STRICT AS $f$DECLARE p bigint; "
                       "BEGIN IF start < 1 THEN %1; END IF; IF start > char_length(t) + 1 THEN "
                       "RETURN 0; END IF; p := strpos(substr(t, start::int), sought); "
                       "RETURN CASE WHEN p = 0 THEN 0 ELSE p + start - 1 END; END$f$")
            .arg(fail),
        QStringLiteral("CREATE OR REPLACE FUNCTION instr(t text, sought text) RETURNS bigint "
                       "LANGUAGE sql IMMUTABLE STRICT AS $f$SELECT instr(1, t, sought)$f$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION iif(c boolean, a anycompatible, "
                       "b anycompatible) RETURNS anycompatible LANGUAGE sql IMMUTABLE AS "
                       "$f$SELECT CASE WHEN c THEN a ELSE b END$f$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION iif(c double precision, a anycompatible, "
                       "b anycompatible) RETURNS anycompatible LANGUAGE sql IMMUTABLE AS "
                       "$f$SELECT CASE WHEN c IS NOT NULL AND c <> 0 THEN a ELSE b END$f$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION isnull(v anyelement) RETURNS bigint "
                       "LANGUAGE sql IMMUTABLE AS $f$SELECT CASE WHEN v IS NULL THEN 1 ELSE 0 "
                       "END::bigint$f$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION isnull(v text) RETURNS bigint "
                       "LANGUAGE sql IMMUTABLE AS $f$SELECT CASE WHEN v IS NULL THEN 1 ELSE 0 "
                       "END::bigint$f$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION string(n bigint, c text) RETURNS text "
                       "LANGUAGE plpgsql IMMUTABLE STRICT AS $f$BEGIN IF n < 0 OR c = '' THEN "
                       "%1; END IF; RETURN repeat(left(c, 1), least(n, 2147483647)::int); "
                       "END$f$")
            .arg(fail),
        CaseFold::postgresDefinition(),
    };
}

} // namespace corvane::SqlFunctions
