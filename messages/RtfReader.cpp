/*
 * Turns RTF bytes into paragraphs of formatted runs, and those into an HTML document. Parser walks
 * the bytes once: braces save and restore the group state, control words change it, and whatever
 * stands for a character goes through character(), which drops it, feeds the colour table or
 * appends it to the current paragraph. endParagraph() moves that paragraph to the result. toHtml()
 * then writes one p element per paragraph and one span per run, relying on read() for the order
 * and formats.
 */
#include "messages/RtfReader.h"

#include <QFile>
#include <QSet>

#include <vector>

namespace corvane {
namespace {

// Windows-1252 characters for the bytes 0x80 to 0x9F; the other bytes are Latin-1.
constexpr char16_t Windows1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// The byte 0x93, for example, is entry 19 of the table, U+201C. Bytes outside 0x80 to 0x9F have
// the same number in Unicode.
QChar fromWindows1252(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return QChar(Windows1252High[byte - 0x80]);
    return QChar(byte);
}

// Groups whose text is not part of the document.
bool isSkippedDestination(const QByteArray& word)
{
    static const QSet<QByteArray> skipped{"fonttbl",
                                          "stylesheet",
                                          "info",
                                          "pict",
                                          "header",
                                          "headerl",
                                          "headerr",
                                          "headerf",
                                          "footer",
                                          "footerl",
                                          "footerr",
                                          "footerf",
                                          "object",
                                          "fldinst",
                                          "themedata",
                                          "colorschememapping",
                                          "latentstyles",
                                          "datastore",
                                          "xmlnstbl",
                                          "listtable",
                                          "listoverridetable",
                                          "rsidtbl",
                                          "generator",
                                          "filetbl",
                                          "revtbl",
                                          "footnote",
                                          "annotation",
                                          "xe",
                                          "tc",
                                          "txe",
                                          "nonshppict",
                                          "bkmkstart",
                                          "bkmkend",
                                          "pgdsctbl",
                                          "mmathPr",
                                          "operator",
                                          "author",
                                          "title",
                                          "subject",
                                          "keywords",
                                          "comment"};
    return skipped.contains(word);
}

// Where characters go at the moment: into the document, into the colour table, or nowhere.
enum class Destination { Text, ColorTable, Skip };

// Everything a closing brace must undo. A nested group starts with a copy of its parent's state,
// so a group inside a skipped one is skipped as well.
struct GroupState
{
    RtfReader::Run format;
    RtfReader::Alignment alignment = RtfReader::Alignment::Left;
    Destination destination = Destination::Text;
    int unicodeSkip = 1;
};

// Reads one document once: the position and the collected results are not reset, so run() is meant
// for a single call per object.
class Parser
{
public:
    explicit Parser(const QByteArray& rtf)
        : m_rtf(rtf)
    {
    }

    QList<RtfReader::Paragraph> run()
    {
        while (m_pos < m_rtf.size()) {
            const char c = m_rtf.at(m_pos++);
            switch (c) {
            case '{':
                m_stack.push_back(m_state);
                m_pendingSkip = 0;
                break;
            case '}':
                // A closing brace without an opening one is ignored and the current state stays.
                if (!m_stack.empty()) {
                    m_state = m_stack.back();
                    m_stack.pop_back();
                }
                m_pendingSkip = 0;
                break;
            case '\\':
                controlSequence();
                break;
            // Raw line breaks only wrap the RTF source; paragraphs come from \par or from a
            // backslash before the line break.
            case '\r':
            case '\n':
                break;
            default:
                character(fromWindows1252(static_cast<unsigned char>(c)));
            }
        }
        // Text after the last \par still becomes a paragraph, while a document that ends with \par
        // gets no extra empty one.
        if (!m_paragraph.runs.isEmpty())
            endParagraph();
        return m_paragraphs;
    }

private:
    // Called with the position just after the backslash. In "\fs24 Hi" the word is "fs", the value
    // 24, the one space is consumed as delimiter, and "Hi" remains as text.
    void controlSequence()
    {
        if (m_pos >= m_rtf.size())
            return;
        const char c = m_rtf.at(m_pos);
        if (!isLetter(c)) {
            ++m_pos;
            controlSymbol(c);
            return;
        }
        const qsizetype start = m_pos;
        while (m_pos < m_rtf.size() && isLetter(m_rtf.at(m_pos)))
            ++m_pos;
        const QByteArray word = m_rtf.mid(start, m_pos - start);
        bool hasValue = false;
        long long value = 0;
        const qsizetype numberStart = m_pos;
        if (m_pos < m_rtf.size() && m_rtf.at(m_pos) == '-')
            ++m_pos;
        // The length limit keeps the number, sign included, to 12 characters, which fits a long
        // long.
        while (m_pos < m_rtf.size() && isDigit(m_rtf.at(m_pos)) && m_pos - numberStart < 12)
            ++m_pos;
        if (m_pos > numberStart && !(m_pos == numberStart + 1 && m_rtf.at(numberStart) == '-')) {
            hasValue = true;
            value = m_rtf.mid(numberStart, m_pos - numberStart).toLongLong();
        } else {
            // A minus sign without digits is no number; going back leaves it to be read as text.
            m_pos = numberStart;
        }
        if (m_pos < m_rtf.size() && m_rtf.at(m_pos) == ' ')
            ++m_pos; // the delimiting space belongs to the control word
        controlWord(word, hasValue, value);
    }

    // Handles a backslash followed by a non-letter; the position is already past that character.
    void controlSymbol(char c)
    {
        switch (c) {
        case '\'': {
            const bool ok = m_pos + 2 <= m_rtf.size();
            const int byte = ok ? m_rtf.mid(m_pos, 2).toInt(nullptr, 16) : -1;
            m_pos += ok ? 2 : 0;
            if (byte >= 0)
                character(fromWindows1252(static_cast<unsigned char>(byte)));
            break;
        }
        case '*':
            // Marks a destination a reader may ignore if it does not know it; here the rest of the
            // group is dropped, whatever word follows.
            m_state.destination = Destination::Skip;
            break;
        case '~':
            character(QChar(0x00A0));
            break;
        case '_':
            character(QChar(0x2011));
            break;
        case '\n':
        // For a backslash before CR LF, the CR ends the paragraph and the LF is then passed over
        // as a raw line break, so only one paragraph results.
        case '\r':
            if (m_state.destination == Destination::Text)
                endParagraph();
            break;
        case '\\':
        case '{':
        case '}':
            character(QLatin1Char(c));
            break;
        default: // "\-" (optional hyphen), "\|", "\:" and unknown symbols show nothing
            break;
        }
    }

    // The order of the tests matters. Words that switch the destination, colour parts and \bin act
    // in any group; after the check for Destination::Text, the remaining words act only on
    // document text.
    void controlWord(const QByteArray& word, bool hasValue, long long value)
    {
        RtfReader::Run& f = m_state.format;
        // A switch without a number or with a nonzero one turns on, and 0 turns off: \b and \b1
        // start bold, \b0 ends it.
        const bool on = !hasValue || value != 0;
        if (isSkippedDestination(word)) {
            m_state.destination = Destination::Skip;
        } else if (word == "colortbl") {
            m_state.destination = Destination::ColorTable;
            m_red = m_green = m_blue = 0;
            m_colorSet = false;
        } else if (word == "red" || word == "green" || word == "blue") {
            // The clamp keeps each channel within the two hex digits that character() writes for
            // it.
            const int channel = int(std::clamp(value, 0LL, 255LL));
            (word == "red" ? m_red : word == "green" ? m_green : m_blue) = channel;
            m_colorSet = true;
        } else if (word == "bin") {
            // Tested before the destination check because binary data mostly stands in skipped
            // pictures, where a brace byte would otherwise open or close a group. A length beyond
            // the input simply ends the loop in run().
            m_pos += std::max(0LL, value); // binary data is never text
        } else if (m_state.destination != Destination::Text) {
            return;
        } else if (word == "par" || word == "sect" || word == "page") {
            endParagraph();
        } else if (word == "line") {
            character(QChar::LineSeparator);
        } else if (word == "tab") {
            character(QLatin1Char('\t'));
        } else if (word == "pard") {
            // Resets the paragraph format only; character formats last until \plain or the end of
            // their group.
            m_state.alignment = RtfReader::Alignment::Left;
        } else if (word == "ql" || word == "qc" || word == "qr" || word == "qj") {
            m_state.alignment = word == "qc"   ? RtfReader::Alignment::Center
                                : word == "qr" ? RtfReader::Alignment::Right
                                : word == "qj" ? RtfReader::Alignment::Justify
                                               : RtfReader::Alignment::Left;
        } else if (word == "plain") {
            f = RtfReader::Run();
        } else if (word == "b") {
            f.bold = on;
        } else if (word == "i") {
            f.italic = on;
        } else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw" ||
                   word == "uldash" || word == "ulth" || word == "ulwave") {
            f.underline = on;
        } else if (word == "ulnone") {
            f.underline = false;
        } else if (word == "fs" && hasValue && value > 0) {
            // The value counts half points: \fs21 is 10.5 pt.
            f.pointSize = double(value) / 2.0;
        } else if (word == "cf") {
            // Index 0 and numbers beyond the table give an empty string, which runStyle() writes
            // as no colour at all.
            f.color = (value > 0 && value < m_colors.size()) ? m_colors.at(int(value)) : QString();
        } else if (word == "u" && hasValue) {
            character(QChar(char16_t(value < 0 ? value + 65536 : value)));
            m_pendingSkip = m_state.unicodeSkip;
        } else if (word == "uc" && hasValue) {
            m_state.unicodeSkip = int(std::clamp(value, 0LL, 16LL));
        } else if (const QChar special = specialCharacter(word); !special.isNull()) {
            character(special);
        }
    }

    // Returns a null character for an unknown word, which the caller takes as nothing to show.
    static QChar specialCharacter(const QByteArray& word)
    {
        static const QList<std::pair<QByteArray, char16_t>> table{
            {"emdash", 0x2014},    {"endash", 0x2013},  {"bullet", 0x2022},
            {"lquote", 0x2018},    {"rquote", 0x2019},  {"ldblquote", 0x201C},
            {"rdblquote", 0x201D}, {"emspace", 0x2003}, {"enspace", 0x2002}};
        for (const auto& [name, code] : table) {
            if (name == word)
                return QChar(code);
        }
        return QChar();
    }

    void character(QChar c)
    {
        if (m_pendingSkip > 0) { // the plain-text stand-in after a \uN character
            --m_pendingSkip;
            return;
        }
        if (m_state.destination == Destination::ColorTable) {
            if (c == QLatin1Char(';')) {
                // A semicolon closes an entry. An entry without any channel, usually the first, is
                // stored as an empty string so that the numbering holds:
                // "\colortbl;\red255\green0\blue0;" makes entry 0 empty and entry 1 "#ff0000",
                // which \cf1 selects.
                m_colors.append(m_colorSet ? QStringLiteral("#%1%2%3")
                                                 .arg(m_red, 2, 16, QLatin1Char('0'))
                                                 .arg(m_green, 2, 16, QLatin1Char('0'))
                                                 .arg(m_blue, 2, 16, QLatin1Char('0'))
                                           : QString());
                m_red = m_green = m_blue = 0;
                m_colorSet = false;
            }
            return;
        }
        if (m_state.destination != Destination::Text)
            return;
        QList<RtfReader::Run>& runs = m_paragraph.runs;
        // Neighbouring characters of equal format share a run; control words that change nothing,
        // or change back before any text, do not split it.
        if (runs.isEmpty() || !runs.last().sameFormat(m_state.format)) {
            runs.append(m_state.format);
            runs.last().text.clear();
        }
        runs.last().text.append(c);
    }

    // The alignment is the one in force when the paragraph ends, so \qc counts wherever it stands
    // before \par. A paragraph without runs is kept too and shows as a blank line.
    void endParagraph()
    {
        m_paragraph.alignment = m_state.alignment;
        m_paragraphs.append(m_paragraph);
        m_paragraph = RtfReader::Paragraph();
    }

    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    const QByteArray m_rtf;
    qsizetype m_pos = 0;
    GroupState m_state;
    std::vector<GroupState> m_stack;
    int m_pendingSkip = 0;
    QStringList m_colors;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorSet = false;
    RtfReader::Paragraph m_paragraph;
    QList<RtfReader::Paragraph> m_paragraphs;
};

// Replaces character by character, so the ampersands it inserts are not escaped again. The line
// separator that \line produced becomes a br element here.
QString escapeHtml(const QString& text)
{
    QString html;
    html.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            html += QStringLiteral("&amp;");
            break;
        case '<':
            html += QStringLiteral("&lt;");
            break;
        case '>':
            html += QStringLiteral("&gt;");
            break;
        case '"':
            html += QStringLiteral("&quot;");
            break;
        case QChar::LineSeparator:
            html += QStringLiteral("<br />");
            break;
        default:
            html += c;
        }
    }
    return html;
}

// The colour goes in unescaped: the parser produces only "#rrggbb" or an empty string.
QString runStyle(const RtfReader::Run& run)
{
    QString style = QStringLiteral("font-size:%1pt;").arg(run.pointSize);
    if (run.bold)
        style += QStringLiteral(" font-weight:700;");
    if (run.italic)
        style += QStringLiteral(" font-style:italic;");
    if (run.underline)
        style += QStringLiteral(" text-decoration:underline;");
    if (!run.color.isEmpty())
        style += QStringLiteral(" color:%1;").arg(run.color);
    return style;
}

QString alignmentName(RtfReader::Alignment alignment)
{
    switch (alignment) {
    case RtfReader::Alignment::Center:
        return QStringLiteral("center");
    case RtfReader::Alignment::Right:
        return QStringLiteral("right");
    case RtfReader::Alignment::Justify:
        return QStringLiteral("justify");
    case RtfReader::Alignment::Left:
        break;
    }
    return QStringLiteral("left");
}

} // namespace

// Compares all fields except the text; a format property added to Run has to be added here, or
// character() would merge runs that differ in it.
bool RtfReader::Run::sameFormat(const Run& other) const
{
    return bold == other.bold && italic == other.italic && underline == other.underline &&
           pointSize == other.pointSize && color == other.color;
}

QString RtfReader::Paragraph::text() const
{
    QString all;
    for (const Run& run : runs)
        all += run.text;
    return all;
}

QList<RtfReader::Paragraph> RtfReader::read(const QByteArray& rtf)
{
    return Parser(rtf).run();
}

QString RtfReader::toHtml(const QList<Paragraph>& paragraphs)
{
    QString html =
        QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\" /></head><body>\n");
    for (const Paragraph& paragraph : paragraphs) {
        // The zero margins keep paragraphs as close as lines, and pre-wrap preserves tabs and
        // repeated spaces, which HTML would otherwise collapse.
        const QString style =
            QStringLiteral(
                "margin-top:0px; margin-bottom:0px; text-align:%1; white-space:pre-wrap;")
                .arg(alignmentName(paragraph.alignment));
        // The Qt property tells the editor that the paragraph is empty, while the br element gives
        // it the height of a line in a browser.
        if (paragraph.text().isEmpty()) {
            html +=
                QStringLiteral("<p style=\"-qt-paragraph-type:empty; %1\"><br /></p>\n").arg(style);
            continue;
        }
        html += QStringLiteral("<p style=\"%1\">").arg(style);
        for (const Run& run : paragraph.runs) {
            // Both values go into one arg() call, which fills them in a single pass; with chained
            // calls, a "%2" or "%1" in the message text could be taken for a placeholder.
            html += QStringLiteral("<span style=\"%1\">%2</span>")
                        .arg(runStyle(run), escapeHtml(run.text));
        }
        html += QStringLiteral("</p>\n");
    }
    return html + QStringLiteral("</body></html>\n");
}

QString RtfReader::toHtml(const QByteArray& rtf)
{
    return toHtml(read(rtf));
}

// An empty string means the file could not be opened; a readable but empty file still gives a
// complete document with an empty body.
QString RtfReader::fileToHtml(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return toHtml(file.readAll());
}

} // namespace corvane
