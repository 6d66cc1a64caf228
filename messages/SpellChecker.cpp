/*
 * Picks a Hunspell dictionary, loads it and reports the stretches of a text it does not know.
 * open() finds the dictionary file and shares one loaded checker per file through a cache guarded
 * by a mutex. unknownWords() splits the text into positions and sends each word through encode()
 * to Hunspell; suggestions come back through decode(). HTML has to pass through readableHtml()
 * first, since words() takes plain text and would count tag names as words.
 */
#include "messages/SpellChecker.h"

#include "core/Error.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QRegularExpression>

#include <algorithm>

#include <hunspell/hunspell.hxx>

namespace corvane {
namespace {

// A DICPATH that is set replaces the default folder rather than adding to it; "/a:/b" is searched
// as /a, then /b.
QStringList dictionaryFolders()
{
    const QString fromEnvironment = qEnvironmentVariable("DICPATH");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return {QStringLiteral("/usr/share/hunspell")};
}

// The ".dic" file of a language in the dictionary folders (with its ".aff" beside it), or "".
QString findDictionary(const QString& language)
{
    for (const QString& folder : dictionaryFolders()) {
        const QString dic = QDir(folder).filePath(language + QStringLiteral(".dic"));
        if (QFileInfo::exists(dic) &&
            QFileInfo::exists(QDir(folder).filePath(language + QStringLiteral(".aff"))))
            return dic;
    }
    return QString();
}

// Blanks a match out with spaces, keeping its line breaks.
void blank(QString& text, qsizetype start, qsizetype length)
{
    for (qsizetype i = start; i < start + length; ++i) {
        if (text[i] != QLatin1Char('\n'))
            text[i] = QLatin1Char(' ');
    }
}

// Matches refer to the text as it was when the search began. Their positions stay valid while the
// text is overwritten because blank() swaps characters one for one and leaves the length alone.
void blankAll(QString& text, const QRegularExpression& pattern)
{
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        blank(text, match.capturedStart(), match.capturedLength());
    }
}

// Takes what stands between the ampersand and the semicolon. A name missing from the table gives a
// space, so the text on either side stays apart. The named single quotes become a straight
// apostrophe, which words() accepts inside a word.
QString entityText(const QString& name)
{
    static const QHash<QString, QString> named = {
        {QStringLiteral("amp"), QStringLiteral("&")},
        {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},
        {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},
        {QStringLiteral("nbsp"), QStringLiteral(" ")},
        {QStringLiteral("rsquo"), QStringLiteral("'")},
        {QStringLiteral("lsquo"), QStringLiteral("'")},
    };
    if (name.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const char32_t code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive)
                                  ? name.mid(2).toUInt(&ok, 16)
                                  : name.mid(1).toUInt(&ok, 10);
        // 0x10FFFF is the last Unicode code point. A line feed becomes a space because an added
        // line would shift the line numbers of everything after it.
        if (!ok || code == 0 || code > 0x10FFFF || code == U'\n')
            return QStringLiteral(" ");
        return QString::fromUcs4(&code, 1);
    }
    return named.value(name, QStringLiteral(" "));
}

} // namespace

SpellChecker::SpellChecker(const QString& affPath, const QString& dicPath)
    : m_hunspell(std::make_unique<Hunspell>(QFile::encodeName(affPath).constData(),
                                            QFile::encodeName(dicPath).constData()))
    , m_language(QFileInfo(dicPath).completeBaseName())
{
    const QString encoding = QString::fromLatin1(m_hunspell->get_dic_encoding()).toUpper();
    m_latin1 = encoding == QLatin1String("ISO8859-1") || encoding == QLatin1String("ISO-8859-1");
}

// Defined here because unique_ptr must see the complete Hunspell class to delete it, and the
// header only declares that class.
SpellChecker::~SpellChecker() = default;

QString SpellChecker::dictionaryPath()
{
    const QString own = QLocale().name(); // the user's "de_DE"; "C" when no language is set
    // The user's language is tried in every folder before en_US is tried at all, so a de_DE in the
    // last folder beats an en_US in the first.
    QString dic = findDictionary(own);
    if (dic.isEmpty())
        dic = findDictionary(QStringLiteral("en_US"));
    return dic;
}

QString SpellChecker::missingDictionaryMessage()
{
    return QStringLiteral("No spelling dictionary is installed, unable to spell check. Install "
                          "the hunspell-en-us package (or the hunspell dictionary of your "
                          "language) and try again.");
}

std::shared_ptr<SpellChecker> SpellChecker::open()
{
    const QString dic = dictionaryPath();
    if (dic.isEmpty())
        throw Error(SpellError::NoDictionary, missingDictionaryMessage());
    // Loading a dictionary takes a noticeable moment: every editor shares one per file.
    static QMutex lock;
    // Weak pointers let a dictionary be freed once its last holder drops it; the next open() then
    // loads it again. The lock is held across the load, so two callers at once do not load the
    // same file twice.
    static QHash<QString, std::weak_ptr<SpellChecker>> loaded;
    QMutexLocker locked(&lock);
    std::shared_ptr<SpellChecker> checker = loaded.value(dic).lock();
    if (!checker) {
        QString aff = dic;
        // The path ends in the four characters ".dic" that findDictionary() appended, so
        // "en_US.dic" becomes "en_US.aff".
        aff.replace(aff.size() - 4, 4, QStringLiteral(".aff"));
        checker = std::make_shared<SpellChecker>(aff, dic);
        loaded.insert(dic, checker);
    }
    return checker;
}

std::string SpellChecker::encode(const QString& word) const
{
    QString plain = word;
    // U+2019 does not exist in ISO 8859-1, so it has to be replaced before the conversion.
    plain.replace(QChar(0x2019), QLatin1Char('\'')); // typographic apostrophe
    return m_latin1 ? plain.toLatin1().toStdString() : plain.toUtf8().toStdString();
}

QString SpellChecker::decode(const std::string& word) const
{
    return m_latin1 ? QString::fromLatin1(word.data(), qsizetype(word.size()))
                    : QString::fromUtf8(word.data(), qsizetype(word.size()));
}

bool SpellChecker::isCorrect(const QString& word) const
{
    return m_hunspell->spell(encode(word));
}

QStringList SpellChecker::suggestions(const QString& word, int max) const
{
    QStringList result;
    for (const std::string& suggestion : m_hunspell->suggest(encode(word))) {
        if (max >= 0 && result.size() >= max)
            break;
        result << decode(suggestion);
    }
    return result;
}

QList<SpellChecker::Word> SpellChecker::words(const QString& text)
{
    // Stretches that are never words: merge tokens, e-mail and web addresses.
    static const QRegularExpression notWords(
        QStringLiteral(R"(<<[^<>\s]*>>|\S*@\S*|\S*://\S*|\bwww\.\S*)"));
    // Digits and underscores are matched here only to be rejected below: "abc123" is taken as one
    // run and dropped whole instead of leaving "abc" to be checked. Apostrophes count only between
    // such characters, so quotes around a word stay outside.
    static const QRegularExpression candidate(
        QStringLiteral(R"([\p{L}\p{M}\p{Nd}_]+(?:['\x{2019}][\p{L}\p{M}\p{Nd}_]+)*)"));
    QList<Word> skipped;
    for (auto it = notWords.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        skipped.append({match.capturedStart(), match.capturedLength()});
    }
    QList<Word> result;
    qsizetype nextSkip = 0;
    for (auto it = candidate.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const qsizetype start = match.capturedStart();
        while (nextSkip < skipped.size() &&
               skipped[nextSkip].start + skipped[nextSkip].length <= start)
            ++nextSkip;
        if (nextSkip < skipped.size() && skipped[nextSkip].start < start + match.capturedLength())
            continue;
        const QStringView word = match.capturedView();
        if (std::any_of(word.begin(), word.end(),
                        [](QChar c) { return c.isDigit() || c == QLatin1Char('_'); }))
            continue;
        result.append({start, match.capturedLength()});
    }
    return result;
}

QList<SpellChecker::Word> SpellChecker::unknownWords(const QString& text) const
{
    QList<Word> unknown;
    for (const Word& word : words(text)) {
        if (!isCorrect(text.mid(word.start, word.length)))
            unknown.append(word);
    }
    return unknown;
}

QString SpellChecker::readableHtml(const QString& html)
{
    static const QRegularExpression hidden(
        QStringLiteral(R"(<!--.*?-->|<(head|style|script)\b.*?</\1\s*>)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tag(QStringLiteral(R"(<[^>]*>)"));
    static const QRegularExpression token(QStringLiteral(R"(&lt;&lt;[^\s&<>]*&gt;&gt;)"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression entity(QStringLiteral(R"(&(#?[A-Za-z0-9]+);)"));
    QString text = html;
    // This goes before the tags: once the script and style tags were blanked, nothing would mark
    // their content as hidden.
    blankAll(text, hidden);
    blankAll(text, tag);
    // The pattern looks for escaped brackets, which the entity pass below turns into plain ones,
    // so it has to run before that pass.
    blankAll(text, token);
    // Entities are read last; replacing them shortens lines but never joins two.
    QString read;
    read.reserve(text.size());
    qsizetype from = 0;
    for (auto it = entity.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        read += QStringView(text).mid(from, match.capturedStart() - from);
        read += entityText(match.captured(1));
        from = match.capturedEnd();
    }
    read += QStringView(text).mid(from);
    return read;
}

} // namespace corvane
