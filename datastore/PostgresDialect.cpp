/*
 * Turns one SQL text in SQLite's dialect into PostgreSQL's. A CREATE TABLE or ALTER TABLE ... ADD
 * COLUMN that fits its pattern is taken apart and rebuilt as a DO block, and any other text goes
 * through a Translator, which copies it from left to right and rewrites on the way. Some rewrites
 * need text further on, so the word handler looks ahead, notes positions in the input, and the
 * main loop acts when it reaches them. The table paths use the same Translator for constraints and
 * defaults. The comment written for a column is the format that readColumnComment splits again, so
 * the two must change together.
 */
#include "datastore/PostgresDialect.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace corvane {
namespace {

// Digits count here, so a caller looking for the start of a word must rule them out itself, as the
// main loop does.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Columns of the scratch table named temp: "temp.EmailAdd" names a column, "temp.x" otherwise
// names SQLite's schema of temporary tables.
bool isTempTableColumn(const QString& word)
{
    static const QStringList columns = {"emailadd", "firstname", "lastname", "tempfield", "data1",
                                        "data2",    "data3",     "data4",    "data5",     "data6",
                                        "data7",    "data8",     "data9",    "data10"};
    return columns.contains(word.toLower());
}

// Holds what one pass over one text gathers: parameter numbers, flags and marked positions. The
// marks are indexes into the text being translated, so a second text needs a new Translator.
class Translator
{
public:
    explicit Translator(const QString& text)
        : m_in(text)
    {
    }

    PostgresDialect::Translation run()
    {
        PostgresDialect::Translation result;
        // This comes first because it fills the members read below.
        result.sql = translateExpression(m_in);
        // PostgreSQL wants the clause behind the rows, not beside INSERT, so it waits for the end
        // of the text: "INSERT OR IGNORE INTO t VALUES (1)" becomes "INSERT INTO t VALUES (1) ON
        // CONFLICT DO NOTHING".
        if (m_onConflict)
            result.sql += QStringLiteral(" ON CONFLICT DO NOTHING");
        result.parameterCount = m_maxParameter;
        result.parameters = m_parameters;
        result.mentionsRowid = m_rowid;
        return result;
    }

    // Translates text that holds no CREATE/ALTER TABLE.
    QString translateExpression(const QString& in)
    {
        QString out;
        out.reserve(in.size() + 16);
        qsizetype i = 0;
        const qsizetype n = in.size();
        while (i < n) {
            // The mark is checked before the character is handled, so that NULLS FIRST or NULLS
            // LAST lands in front of the comma, parenthesis or keyword that ends the term.
            if (m_orderTermEnds.contains(i))
                endOrderTerm(out);
            const QChar c = in[i];
            if (c == QLatin1Char('\'')) {
                // Literals are copied whole; a question mark or a keyword inside one is data.
                const qsizetype end = stringEnd(in, i);
                out += in.mid(i, end - i);
                i = end;
            } else if (c == QLatin1Char('-') && i + 1 < n && in[i + 1] == QLatin1Char('-')) {
                // A line comment is copied untouched up to its line break, which the next round
                // copies.
                qsizetype end = in.indexOf(QLatin1Char('\n'), i);
                end = end < 0 ? n : end;
                out += in.mid(i, end - i);
                i = end;
            } else if (c == QLatin1Char('[') || c == QLatin1Char('"')) {
                const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"');
                qsizetype end = in.indexOf(close, i + 1);
                // A name without its closing mark runs to the end of the text; i then becomes n +
                // 1, which still ends the loop.
                end = end < 0 ? n : end;
                const QString name = in.mid(i + 1, end - i - 1).toLower();
                if (name == QLatin1String("rowid"))
                    m_rowid = true;
                out += QLatin1Char('"') + name + QLatin1Char('"');
                i = end + 1;
            } else if (c == QLatin1Char('?')) {
                qsizetype end = i + 1;
                while (end < n && in[end].isDigit())
                    ++end;
                // A bare ? takes the number after the highest one so far, as in SQLite: "?5, ?"
                // becomes "$5, $6".
                int number = end > i + 1 ? in.mid(i + 1, end - i - 1).toInt() : m_maxParameter + 1;
                m_maxParameter = std::max(m_maxParameter, number);
                // A number used twice is listed once. The list can be shorter than the count: "?3"
                // alone gives a count of 3 and a list holding just 3.
                if (!m_parameters.contains(number))
                    m_parameters << number;
                out += QLatin1Char('$') + QString::number(number);
                i = end;
            } else if (c == QLatin1Char('+') && isUnaryPlusOnColumn(out, in, i)) {
                ++i; // "+Column": SQLite's hint to leave an index unused
            } else if (isWordChar(c) && !c.isDigit()) {
                qsizetype end = i;
                while (end < n && isWordChar(in[end]))
                    ++end;
                // The handler writes the replacement itself and may return a position several
                // words further on, when it has consumed those too.
                i = word(in, in.mid(i, end - i), end, out);
            } else {
                out += c;
                // The position of the parenthesis makes the name unique within the text: "FROM
                // (SELECT 1)" closes at index 14 and gets " AS corvane_from_14".
                if (c == QLatin1Char(')') && m_aliasAfter.contains(i))
                    out += QStringLiteral(" AS corvane_from_%1").arg(i);
                ++i;
            }
        }
        // A last term that runs to the end of the text is marked at n, which the loop doesn't
        // visit.
        if (m_orderTermEnds.contains(n))
            endOrderTerm(out);
        return out;
    }

private:
    // Returns the index just past the closing quote. A doubled quote stands for one quote inside
    // the literal, so 'it''s' is a single literal of 7 characters. Without a closing quote the
    // literal reaches to the end of the text.
    static qsizetype stringEnd(const QString& in, qsizetype start)
    {
        qsizetype i = start + 1;
        while (i < in.size()) {
            if (in[i] == QLatin1Char('\'')) {
                if (i + 1 < in.size() && in[i + 1] == QLatin1Char('\'')) {
                    i += 2;
                    continue;
                }
                return i + 1;
            }
            ++i;
        }
        return in.size();
    }

    static qsizetype skipSpaces(const QString& in, qsizetype i)
    {
        while (i < in.size() && in[i].isSpace())
            ++i;
        return i;
    }

    // Looks ahead without consuming. The result is empty when something other than a word follows,
    // and end then points at that character.
    static QString nextWord(const QString& in, qsizetype i, qsizetype* end = nullptr)
    {
        i = skipSpaces(in, i);
        qsizetype e = i;
        while (e < in.size() && isWordChar(in[e]))
            ++e;
        if (end)
            *end = e;
        return in.mid(i, e - i);
    }

    // Index of the parenthesis that closes the one at open, and the number of top-level commas
    // inside.
    static qsizetype closingParenthesis(const QString& in, qsizetype open, int* commas)
    {
        // The opening parenthesis itself raises the depth to 1, so commas at depth 1 are the
        // top-level ones: "(a, f(b, c))" counts one. The result is -1 if nothing closes it.
        int depth = 0;
        *commas = 0;
        for (qsizetype i = open; i < in.size(); ++i) {
            const QChar c = in[i];
            if (c == QLatin1Char('\'')) {
                // One less than the literal's end, because the loop adds one.
                i = stringEnd(in, i) - 1;
            } else if (c == QLatin1Char('(')) {
                ++depth;
            } else if (c == QLatin1Char(')')) {
                if (--depth == 0)
                    return i;
            } else if (c == QLatin1Char(',') && depth == 1) {
                ++*commas;
            }
        }
        return -1;
    }

    // Decides whether a plus is a sign or an addition by what precedes it in the output. "WHERE
    // +Age = 1" loses its plus, while "a + b" keeps it because "a" is an operand.
    static bool isUnaryPlusOnColumn(const QString& out, const QString& in, qsizetype plus)
    {
        // A letter must follow directly, so "+1" is left alone.
        if (plus + 1 >= in.size() || !in[plus + 1].isLetter())
            return false;
        qsizetype end = out.size();
        while (end > 0 && out[end - 1].isSpace())
            --end;
        if (end == 0)
            return false;
        const QChar last = out[end - 1];
        if (last == QLatin1Char('(') || last == QLatin1Char(','))
            return true;
        qsizetype start = end;
        while (start > 0 && isWordChar(out[start - 1]))
            --start;
        // After these words an expression starts, so a plus there has no left operand.
        static const QStringList keywords = {"where", "and", "or", "on", "not", "by"};
        return keywords.contains(out.mid(start, end - start).toLower());
    }

    // rowid is never NULL: its term is left as it is, so that its order can come from an index.
    static bool isRowidTerm(const QString& out, qsizetype lastStart, const QString& last)
    {
        if (last == QLatin1String("rowid"))
            return true;
        if (last != QLatin1String("asc") && last != QLatin1String("desc"))
            return false;
        // The term ends in a direction, so the word before that decides.
        qsizetype end = lastStart;
        while (end > 0 && out[end - 1].isSpace())
            --end;
        // The character before the five letters must not belong to the word: "t.rowid DESC"
        // matches, "myrowid DESC" doesn't.
        return end >= 5 &&
               out.mid(end - 5, 5).compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0 &&
               (end == 5 || !isWordChar(out[end - 6]));
    }

    // SQLite sorts NULL before every value, PostgreSQL after: each ORDER BY term says where.
    static void endOrderTerm(QString& out)
    {
        qsizetype end = out.size();
        while (end > 0 && out[end - 1].isSpace())
            --end;
        qsizetype start = end;
        while (start > 0 && isWordChar(out[start - 1]))
            --start;
        // Taken from the output, so it sees the term after translation. A term already ending in
        // FIRST or LAST has its placement and is left as written.
        const QString last = out.mid(start, end - start).toLower();
        if (last == QLatin1String("first") || last == QLatin1String("last") ||
            isRowidTerm(out, start, last))
            return;
        // DESC turns SQLite's order round and puts NULL at the end: "Name DESC" becomes "Name DESC
        // NULLS LAST", "Name" becomes "Name NULLS FIRST". Spaces are cut first and one is added
        // after, so that a following LIMIT doesn't run into the text.
        out.truncate(end);
        out += last == QLatin1String("desc") ? QStringLiteral(" NULLS LAST")
                                             : QStringLiteral(" NULLS FIRST");
        out += QLatin1Char(' ');
    }

    // Where the terms of the ORDER BY clause that starts at from end (top-level commas and the
    // clause's end).
    void markOrderTerms(const QString& in, qsizetype from)
    {
        // These words end the clause, but just at depth 0; inside a function call or sub-select
        // they belong to that.
        static const QStringList clauseEnds = {"limit",     "offset", "union", "except",
                                               "intersect", "for",    "fetch"};
        int depth = 0;
        qsizetype i = from;
        while (i < in.size()) {
            const QChar c = in[i];
            if (c == QLatin1Char('\'')) {
                i = stringEnd(in, i);
                continue;
            }
            if (c == QLatin1Char('(')) {
                ++depth;
            } else if (c == QLatin1Char(')')) {
                // A parenthesis opened before the ORDER BY closes here, as in a sub-select or a
                // window, and the clause ends with it.
                if (--depth < 0)
                    break;
            } else if (c == QLatin1Char(';') && depth == 0) {
                break;
            } else if (c == QLatin1Char(',') && depth == 0) {
                // In "ORDER BY a, f(b, c) LIMIT 5" the first comma and LIMIT are marked; the comma
                // inside f is at depth 1 and is passed over.
                m_orderTermEnds << i;
            } else if (isWordChar(c)) {
                qsizetype e = i;
                while (e < in.size() && isWordChar(in[e]))
                    ++e;
                if (depth == 0 && clauseEnds.contains(in.mid(i, e - i).toLower()))
                    break;
                i = e;
                continue;
            }
            ++i;
        }
        // Marks the end of the last term: where the scan stopped, or the size of the text.
        m_orderTermEnds << i;
    }

    // A sub-select in FROM needs a name on PostgreSQL 15; SQLite does without.
    bool needsAlias(const QString& in, qsizetype afterClose) const
    {
        // A following word from this list starts the next clause, so the sub-select has no name
        // yet. Another word, such as AS or the name itself, means that it has one.
        static const QStringList clauseWords = {
            "",   "where",  "group",     "order",  "limit",  "union", "join",    "inner", "left",
            "on", "except", "intersect", "having", "offset", "cross", "natural", "right", "full"};
        qsizetype i = skipSpaces(in, afterClose);
        // A comma or a closing parenthesis right behind leaves no room for a name.
        if (i < in.size() && !isWordChar(in[i]))
            return true;
        return clauseWords.contains(nextWord(in, i).toLower());
    }

    // Handles one word that ends at end; returns where translation goes on.
    qsizetype word(const QString& in, const QString& w, qsizetype end, QString& out)
    {
        // The rules below are tried in order, and a rule that replaces something returns at once.
        // Those for rowid, ORDER BY and FROM or JOIN just record and let the word be copied at the
        // end, in its own spelling.
        const QString lower = w.toLower();
        const qsizetype after = skipSpaces(in, end);
        // The first character after the word and its spaces tells a function call or a schema
        // prefix from a column of the same name.
        const QChar next = after < in.size() ? in[after] : QChar();
        if (lower == QLatin1String("rowid"))
            m_rowid = true;
        if (lower == QLatin1String("order")) {
            qsizetype byEnd = 0;
            if (nextWord(in, end, &byEnd).toLower() == QLatin1String("by"))
                markOrderTerms(in, byEnd);
        }
        // Just the name is replaced. Going on at end lets the main loop translate the arguments.
        if (lower == QLatin1String("ifnull") && next == QLatin1Char('(')) {
            out += QStringLiteral("coalesce");
            return end;
        }
        // lastval() gives the session's latest sequence value, which fits because the rowid column
        // added to created tables is a bigserial.
        if (lower == QLatin1String("last_insert_rowid") && next == QLatin1Char('(')) {
            out += QStringLiteral("lastval");
            return end;
        }
        if ((lower == QLatin1String("max") || lower == QLatin1String("min")) &&
            next == QLatin1Char('(')) {
            // SQLite's scalar max(a, b, ...) and min(a, b, ...).
            int commas = 0;
            closingParenthesis(in, after, &commas);
            // With one argument it is the aggregate, which PostgreSQL has under the same name:
            // "max(a)" stays, "max(a, b)" becomes "greatest(a, b)".
            if (commas > 0) {
                out += lower == QLatin1String("max") ? QStringLiteral("greatest")
                                                     : QStringLiteral("least");
                return end;
            }
        }
        if ((lower == QLatin1String("from") || lower == QLatin1String("join")) &&
            next == QLatin1Char('(')) {
            int commas = 0;
            const qsizetype close = closingParenthesis(in, after, &commas);
            // The closing parenthesis is still ahead of the main loop, so its position is kept and
            // the name is written on arrival.
            if (close > 0 && needsAlias(in, close + 1))
                m_aliasAfter << close;
        }
        if (lower == QLatin1String("not")) {
            qsizetype indexedEnd = 0;
            if (nextWord(in, end, &indexedEnd).toLower() == QLatin1String("indexed"))
                return indexedEnd; // a query planner hint of SQLite's
        }
        // The dot goes too: "main.Contacts" is left as "Contacts".
        if (lower == QLatin1String("main") && next == QLatin1Char('.'))
            return after + 1; // the permanent tables are the connection's own schema
        if (lower == QLatin1String("temp") && next == QLatin1Char('.') &&
            !isTempTableColumn(nextWord(in, after + 1))) {
            out += QStringLiteral("pg_temp");
            return end;
        }
        if (lower == QLatin1String("insert")) {
            qsizetype orEnd = 0;
            if (nextWord(in, end, &orEnd).toLower() == QLatin1String("or")) {
                qsizetype actionEnd = 0;
                // IGNORE alone is rewritten here; with another action the words are copied as they
                // stand.
                const QString action = nextWord(in, orEnd, &actionEnd).toLower();
                if (action == QLatin1String("ignore")) {
                    m_onConflict = true;
                    out += w;
                    return actionEnd;
                }
            }
        }
        // PostgreSQL's IS takes keywords such as NULL but no parameter. Going on at the question
        // mark lets the main loop number it: "x IS ?1" becomes "x IS NOT DISTINCT FROM $1".
        if (lower == QLatin1String("is") && next == QLatin1Char('?')) {
            out += QStringLiteral("IS NOT DISTINCT FROM ");
            return after;
        }
        if (lower == QLatin1String("collate")) {
            qsizetype collationEnd = 0;
            if (nextWord(in, end, &collationEnd).toLower() == QLatin1String("nocase")) {
                // Compares the preceding operand without regard to case, as NOCASE does.
                while (!out.isEmpty() && out.back().isSpace())
                    out.chop(1);
                // The cast must follow the operand, hence the spaces cut above: "Name COLLATE
                // NOCASE" becomes Name::citext COLLATE "C". This goes straight to the output, so
                // its quotes are not translated again.
                out += QStringLiteral("::citext COLLATE \"C\"");
                return collationEnd;
            }
        }
        if (lower == QLatin1String("immediate") || lower == QLatin1String("deferred") ||
            lower == QLatin1String("exclusive")) {
            // SQLite's locking modes are dropped just after a lone BEGIN, so a column with such a
            // name is kept: "BEGIN IMMEDIATE" becomes "BEGIN".
            if (out.trimmed().compare(QLatin1String("BEGIN"), Qt::CaseInsensitive) == 0)
                return end;
        }
        out += w;
        return end;
    }

    // A reference, not a copy: the text must outlive the Translator.
    const QString& m_in;
    // Highest number seen, from which a bare ? continues.
    int m_maxParameter = 0;
    // Distinct numbers in order of first use.
    QList<int> m_parameters;
    QList<qsizetype> m_aliasAfter;    // closing parentheses of sub-selects that need a name
    QList<qsizetype> m_orderTermEnds; // where each ORDER BY term ends
    bool m_rowid = false;
    bool m_onConflict = false;
};

// Splits at the commas that are not inside parentheses or quotes.
QStringList splitTopLevel(const QString& text)
{
    QStringList parts;
    int depth = 0;
    // The character that closes the quoted stretch being passed, null outside one. A doubled quote
    // closes and reopens at once, so the stretch goes on.
    QChar quote;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('[')) {
            quote = QLatin1Char(']');
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            // "a NUMERIC(10,2), b TEXT" gives two parts, as the comma between 10 and 2 is at depth
            // 1.
            parts << text.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    // The rest is added even if empty; translateCreateTable skips empty parts.
    parts << text.mid(start).trimmed();
    return parts;
}

// Takes off the first and last character when the name opens with a bracket or quote, so it
// expects one complete name.
QString unquoted(QString name)
{
    if (name.size() >= 2 && (name.front() == QLatin1Char('[') || name.front() == QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    return name;
}

// One column in two forms: the definition for PostgreSQL, and the original name and type for the
// column's comment.
struct ColumnTranslation
{
    QString definition;
    QString name; // as spelled in the SQLite text
    QString declaredType;
};

// The first of these words ends the declared type. They are compared with upper-cased tokens, so
// new entries must be in upper case.
const QStringList ConstraintWords = {"COLLATE",    "DEFAULT",   "PRIMARY", "NOT",
                                     "NULL",       "UNIQUE",    "CHECK",   "REFERENCES",
                                     "CONSTRAINT", "GENERATED", "AS"};

// Looks for fragments, much as SQLite derives a column's affinity, and the first match wins, so
// the order counts. "BIGINT" contains INT and gives bigint; "NUMERIC(10,2)" gives plain numeric;
// "VARCHAR(50)" and "DATETIME" match nothing and become text. The nocase flag matters for text
// alone. COLLATE "C" sorts by byte value, like SQLite's default.
QString postgresType(const QString& declared, bool nocase, bool primaryKey)
{
    const QString d = declared.toUpper();
    if (d.contains(QLatin1String("BOOL")))
        return QStringLiteral("yesno");
    if (d.contains(QLatin1String("INT")))
        return QStringLiteral("bigint");
    if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA")) ||
        d.contains(QLatin1String("DOUB")))
        return QStringLiteral("double precision");
    if (d.contains(QLatin1String("BLOB")))
        return QStringLiteral("bytea");
    if (d.contains(QLatin1String("NUM")) || d.contains(QLatin1String("DEC")))
        return QStringLiteral("numeric");
    Q_UNUSED(primaryKey);
    // Text, long text, dates kept as text, and undeclared columns.
    return nocase ? QStringLiteral("citext COLLATE \"C\"") : QStringLiteral("text COLLATE \"C\"");
}

// Cuts a definition into name, type and constraints. [EmailAdd] TEXT COLLATE NOCASE NOT NULL gives
// the definition "emailadd" citext COLLATE "C" NOT NULL, the name EmailAdd and the declared type
// TEXT COLLATE NOCASE.
ColumnTranslation translateColumn(const QString& definition)
{
    ColumnTranslation column;
    static const QRegularExpression words(QStringLiteral("\\s+"));
    QString rest = definition.trimmed();
    // The name: a bracketed or quoted name, or a word.
    qsizetype nameEnd = 0;
    if (rest.startsWith(QLatin1Char('[')) || rest.startsWith(QLatin1Char('"'))) {
        // The search starts behind the opening mark, and the added one takes in the closing mark,
        // so that unquoted gets both.
        nameEnd = rest.indexOf(
                      rest.front() == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"'), 1) +
                  1;
    } else {
        while (nameEnd < rest.size() && isWordChar(rest[nameEnd]))
            ++nameEnd;
    }
    column.name = unquoted(rest.left(nameEnd));
    rest = rest.mid(nameEnd).trimmed();
    // The declared type: the words before the first constraint.
    QStringList typeWords;
    QString constraints;
    const QStringList tokens = rest.split(words, Qt::SkipEmptyParts);
    qsizetype t = 0;
    for (; t < tokens.size(); ++t) {
        if (ConstraintWords.contains(tokens[t].toUpper()))
            break;
        typeWords << tokens[t];
    }
    column.declaredType = typeWords.join(QLatin1Char(' '));
    const QStringList constraintTokens = tokens.mid(t);
    constraints = constraintTokens.join(QLatin1Char(' '));
    static const QRegularExpression nocase(QStringLiteral("\\bCOLLATE\\s+NOCASE\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    const bool isNocase = nocase.match(constraints).hasMatch();
    // The column type already carries the collation. Left here, the Translator would turn it into
    // a cast, which a column definition can't hold.
    constraints.remove(nocase);
    // Kept in the declared type, so that the comment records how the column was written.
    if (isNocase)
        column.declaredType += QStringLiteral(" COLLATE NOCASE");
    const bool primaryKey = constraints.contains(QLatin1String("PRIMARY"), Qt::CaseInsensitive);
    Translator translator(constraints);
    // Defaults and checks can hold SQLite expressions, so the constraints are translated as well.
    column.definition = QLatin1Char('"') + column.name.toLower() + QStringLiteral("\" ") +
                        postgresType(typeWords.join(QLatin1Char(' ')), isNocase, primaryKey) +
                        QLatin1Char(' ') + translator.translateExpression(constraints.trimmed());
    column.definition = column.definition.trimmed();
    return column;
}

QString commentOn(const QString& table, const ColumnTranslation& column)
{
    // The bar separates the two halves for readColumnComment, as in "EmailAdd|TEXT COLLATE
    // NOCASE". The type is trimmed because a column without one but with NOCASE starts with a
    // space.
    QString text = column.name + QLatin1Char('|') + column.declaredType.trimmed();
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    // Passing the three values in one arg call keeps a percent sign in a name from being taken for
    // a placeholder.
    return QStringLiteral("COMMENT ON COLUMN %1.\"%2\" IS '%3'")
        .arg(table, column.name.toLower(), text);
}

bool isTableConstraint(const QString& definition)
{
    const QString first = definition.section(QLatin1Char(' '), 0, 0).toUpper();
    return first == QLatin1String("PRIMARY") || first == QLatin1String("UNIQUE") ||
           first == QLatin1String("CHECK") || first == QLatin1String("FOREIGN") ||
           first == QLatin1String("CONSTRAINT");
}

// CREATE [TEMP] TABLE [IF NOT EXISTS] name (columns): one DO block that creates the table with
// mapped types and a rowid column, and comments each column with its original spelling.
bool translateCreateTable(const QString& sql, PostgresDialect::Translation& result)
{
    // The pattern must cover the whole statement. The column list is greedy and so ends at the
    // last closing parenthesis; forms such as CREATE TABLE ... AS SELECT don't fit and go to the
    // Translator.
    static const QRegularExpression create(
        QStringLiteral("^\\s*CREATE\\s+(TEMP\\s+|TEMPORARY\\s+)?TABLE\\s+(IF\\s+NOT\\s+EXISTS\\s+)?"
                       "([\\w.\\[\\]\"]+)\\s*\\((.*)\\)\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = create.match(sql);
    if (!match.hasMatch())
        return false;
    const bool temporary = !match.captured(1).isEmpty();
    const bool ifNotExists = !match.captured(2).isEmpty();
    QString table = unquoted(match.captured(3)).toLower();
    // Both prefixes are five characters long.
    if (table.startsWith(QLatin1String("temp.")) || table.startsWith(QLatin1String("main.")))
        table = table.mid(5);
    const QString qualified = (temporary ? QStringLiteral("pg_temp.") : QString()) +
                              QLatin1Char('"') + table + QLatin1Char('"');
    QStringList definitions;
    QStringList comments;
    bool hasRowid = false;
    for (const QString& part : splitTopLevel(match.captured(4))) {
        if (part.isEmpty())
            continue;
        if (isTableConstraint(part)) {
            Translator translator(part);
            definitions << translator.translateExpression(part);
            continue;
        }
        const ColumnTranslation column = translateColumn(part);
        // A table that declares its own rowid must not get a second one.
        hasRowid =
            hasRowid || column.name.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0;
        definitions << column.definition;
        comments << commentOn(qualified, column);
    }
    if (!hasRowid)
        definitions << QStringLiteral("rowid bigserial");
    // The comments name the new table, so they follow its creation.
    QString body =
        QStringLiteral("CREATE %1TABLE %2 (%3); %4;")
            .arg(temporary ? QStringLiteral("TEMP ") : QString(), qualified,
                 definitions.join(QStringLiteral(", ")), comments.join(QStringLiteral("; ")));
    if (ifNotExists) {
        // The test encloses the comments too, so an existing table is left untouched. to_regclass
        // gives NULL for an unknown name and takes that name as a string, hence the doubled
        // quotes.
        body = QStringLiteral("IF to_regclass('%1') IS NULL THEN %2 END IF;")
                   .arg(QString(qualified).replace(QLatin1Char('\''), QLatin1String("''")), body);
    }
    // The block makes one statement of several commands, which PQexecParams and PQprepare require.
    // The $corvane$ quoting lets the body keep its own quotes unescaped.
    result.sql = QStringLiteral("DO $corvane$BEGIN %1 END$corvane$").arg(body);
    return true;
}

// ALTER TABLE name ADD [COLUMN] definition.
bool translateAddColumn(const QString& sql, PostgresDialect::Translation& result)
{
    // The definition is matched as short as possible, so that a final semicolon and spaces stay
    // out of it.
    static const QRegularExpression alter(
        QStringLiteral(
            "^\\s*ALTER\\s+TABLE\\s+([\\w.\\[\\]\"]+)\\s+ADD\\s+(COLUMN\\s+)?(.*?)\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = alter.match(sql);
    if (!match.hasMatch())
        return false;
    // Brought to the form the table was created under: no marks, lower case, no main prefix.
    QString table = unquoted(match.captured(1)).toLower();
    if (table.startsWith(QLatin1String("main.")))
        table = table.mid(5);
    const QString qualified = QLatin1Char('"') + table + QLatin1Char('"');
    const ColumnTranslation column = translateColumn(match.captured(3));
    result.sql = QStringLiteral("DO $corvane$BEGIN ALTER TABLE %1 ADD COLUMN %2; %3; END$corvane$")
                     .arg(qualified, column.definition, commentOn(qualified, column));
    return true;
}

} // namespace

PostgresDialect::Translation PostgresDialect::translate(const QString& sqliteText)
{
    Translation result;
    // The table forms go first because they need the whole statement. Each leaves the result
    // untouched when it doesn't match.
    if (translateCreateTable(sqliteText, result) || translateAddColumn(sqliteText, result))
        return result;
    Translator translator(sqliteText);
    return translator.run();
}

bool PostgresDialect::readColumnComment(const QString& comment, QString& name,
                                        QString& declaredType)
{
    // Splits at the first bar, so the type may contain others. With no bar, or none but an empty
    // name before it, the outputs are left unchanged.
    const qsizetype bar = comment.indexOf(QLatin1Char('|'));
    if (bar <= 0)
        return false;
    name = comment.left(bar);
    declaredType = comment.mid(bar + 1);
    return true;
}

} // namespace corvane
