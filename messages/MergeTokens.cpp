#include "messages/MergeTokens.h"
#include "core/Error.h"
#include "core/TextTrim.h"

namespace corvane {
namespace {

// What the member's values may add to a message: far beyond any real copy, and far below
// what would exhaust memory when values repeat tokens of other values.
constexpr qsizetype MaxGrowth = 16 * 1024 * 1024;

[[noreturn]] void tooLarge()
{
    throw Error(ErrorCode::InvalidArgument,
                QStringLiteral("The member's values would make the personal copy more than %1 "
                               "million characters longer than the message (values that repeat "
                               "merge fields).")
                    .arg(MaxGrowth / (1024 * 1024)));
}

// Every token in order of the fields, each step on the result of the one before: a value that
// holds a later token has it replaced too. Each step is measured before it is made, so values
// that multiply each other's tokens fail at once instead of filling the memory.
QString replaceInSteps(QString text, const MemberFields& member, const QString& open,
                       const QString& close)
{
    const qsizetype limit = text.size() + MaxGrowth;
    const QStringList& names = MergeTokens::fieldNames();
    for (int i = 0; i < MemberFields::Count; ++i) {
        const QString token = open + names[i] + close;
        const QString& value = member.values[size_t(i)];
        if (value.size() > token.size() &&
            text.size() + text.count(token, Qt::CaseInsensitive) * (value.size() - token.size()) >
                limit)
            tooLarge();
        text.replace(token, value, Qt::CaseInsensitive);
    }
    return text;
}

int fieldIndex(QStringView name)
{
    const QStringList& names = MergeTokens::fieldNames();
    for (int i = 0; i < MemberFields::Count; ++i) {
        if (name.compare(names[i], Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// How the brackets of a token are looked for: without regard to case, unless they hold no
// letters ("<<", ">>"), when both ways find the same and the exact search is many times faster.
// Every copy's body is searched, so this matters.
Qt::CaseSensitivity bracketCase(const QString& open, const QString& close)
{
    const QString both = open + close;
    return both.toLower() == both && both.toUpper() == both ? Qt::CaseSensitive
                                                            : Qt::CaseInsensitive;
}

// Where bracket next stands in text from `from`. An exact search goes from one occurrence of
// the bracket's first character to the next (a fast scan for one character) and compares the
// rest there; the general search of a string costs several times more per character.
qsizetype indexOfBracket(const QString& text, const QString& bracket, qsizetype from,
                         Qt::CaseSensitivity cs)
{
    if (cs == Qt::CaseInsensitive || bracket.isEmpty())
        return text.indexOf(bracket, from, cs);
    for (qsizetype at = text.indexOf(bracket.front(), from); at >= 0;
         at = text.indexOf(bracket.front(), at + 1)) {
        if (QStringView(text).sliced(at).startsWith(bracket))
            return at;
    }
    return -1;
}

// True when text holds a token of one of the thirteen fields.
bool containsToken(const QString& text, const QString& open, const QString& close,
                   Qt::CaseSensitivity cs)
{
    for (qsizetype start = indexOfBracket(text, open, 0, cs); start >= 0;
         start = indexOfBracket(text, open, start + 1, cs)) {
        const qsizetype nameStart = start + open.size();
        const qsizetype end = indexOfBracket(text, close, nameStart, cs);
        if (end < 0)
            return false;
        if (fieldIndex(QStringView(text).mid(nameStart, end - nameStart)) >= 0)
            return true;
    }
    return false;
}

QString replaceTokens(const QString& text, const MemberFields& member, const QString& open,
                      const QString& close)
{
    // A value holding a bracket could form a token with the text around it, which only the
    // step-by-step replacement handles the way the program always has.
    const Qt::CaseSensitivity cs = bracketCase(open, close);
    for (const QString& value : member.values) {
        if (value.contains(open, cs) || value.contains(close, cs))
            return replaceInSteps(text, member, open, close);
    }
    // Otherwise one pass over the text gives the same result, which matters for every copy.
    QString out;
    out.reserve(text.size() + 256);
    const qsizetype limit = text.size() + MaxGrowth;
    qsizetype from = 0;
    for (;;) {
        const qsizetype start = indexOfBracket(text, open, from, cs);
        if (start < 0)
            break;
        const qsizetype nameStart = start + open.size();
        const qsizetype end = indexOfBracket(text, close, nameStart, cs);
        const int field =
            end < 0 ? -1 : fieldIndex(QStringView(text).mid(nameStart, end - nameStart));
        if (field < 0) {
            out += QStringView(text).mid(from, nameStart - from);
            from = nameStart;
            continue;
        }
        out += QStringView(text).mid(from, start - from);
        out += member.values[size_t(field)];
        if (out.size() > limit)
            tooLarge();
        from = end + close.size();
    }
    out += QStringView(text).mid(from);
    // Removing a token can join the text around it into a new one: that case, too, is left to
    // the step-by-step replacement.
    if (containsToken(out, open, close, cs))
        return replaceInSteps(text, member, open, close);
    return out;
}

} // namespace

void MemberFields::set(int index, const QString& value)
{
    values[size_t(index)] = trimSpaces(value);
}

namespace MergeTokens {

const QStringList& fieldNames()
{
    static const QStringList names = {
        QStringLiteral("EmailAdd"), QStringLiteral("FirstName"), QStringLiteral("LastName"),
        QStringLiteral("Data1"),    QStringLiteral("Data2"),     QStringLiteral("Data3"),
        QStringLiteral("Data4"),    QStringLiteral("Data5"),     QStringLiteral("Data6"),
        QStringLiteral("Data7"),    QStringLiteral("Data8"),     QStringLiteral("Data9"),
        QStringLiteral("Data10"),
    };
    return names;
}

QString replace(const QString& text, const MemberFields& member, const QString& open,
                const QString& close)
{
    return replaceTokens(text, member, open, close);
}

QString escapeHtml(const QString& value)
{
    // "'" too: a value may stand in an attribute quoted either way.
    return value.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

QString replaceInHtml(const QString& html, const MemberFields& member)
{
    // An escaped value that holds a later token carries it in the escaped form, so the later
    // step replaces it too, as in plain text.
    MemberFields escaped;
    for (int i = 0; i < MemberFields::Count; ++i)
        escaped.values[size_t(i)] = escapeHtml(member.values[size_t(i)]);
    return replaceTokens(html, escaped, QStringLiteral("&lt;&lt;"), QStringLiteral("&gt;&gt;"));
}

namespace {

QString namedToken(const QString& name, bool isHtml)
{
    return isHtml ? QStringLiteral("&lt;&lt;") + name + QStringLiteral("&gt;&gt;")
                  : QStringLiteral("<<") + name + QStringLiteral(">>");
}

} // namespace

bool isColumnNameToken(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed != name)
        return false;
    for (const QChar c : trimmed) {
        if (c == u'<' || c == u'>' || c == u'&' || c == u';' || c == u'"' || c == u'\'' ||
            c.unicode() < 0x20)
            return false;
    }
    QStringList taken = fieldNames();
    taken << QStringLiteral("Unsubscribe") << QStringLiteral("PostalAddress");
    return !taken.contains(trimmed, Qt::CaseInsensitive);
}

QString withColumnFields(const QString& text, const QStringList& labels, bool isHtml)
{
    QString out = text;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        if (!isColumnNameToken(labels[i]))
            continue;
        // replaceNamedToken escapes the value in HTML: "<<Data1>>" becomes its HTML form.
        out = replaceNamedToken(out, labels[i], QStringLiteral("<<Data%1>>").arg(i + 1), isHtml);
    }
    return out;
}

bool hasNamedToken(const QString& text, const QString& name, bool isHtml)
{
    // Each copy's body is looked at: the token's first character ('<' or '&', which has no
    // letter case) is found exactly and only the text there is compared without regard to case,
    // instead of folding every character of the body.
    const QString wanted = namedToken(name, isHtml);
    const QChar first = wanted.front();
    for (qsizetype at = text.indexOf(first); at >= 0 && text.size() - at >= wanted.size();
         at = text.indexOf(first, at + 1)) {
        if (QStringView(text).mid(at, wanted.size()).compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString replaceNamedToken(const QString& text, const QString& name, const QString& value,
                          bool isHtml)
{
    if (!hasNamedToken(text, name, isHtml))
        return text;
    return QString(text).replace(namedToken(name, isHtml), isHtml ? value.toHtmlEscaped() : value,
                                 Qt::CaseInsensitive);
}

} // namespace MergeTokens
} // namespace corvane
