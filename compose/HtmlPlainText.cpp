/*
 * Converts an HTML message to plain text in one pass over its tokens. Converter tracks what is
 * open (lists, links, rows, cells, headings, skipped elements) and tells Writer what to put out.
 * Block tags only request line ends, which Writer holds until content arrives, while a br is
 * written at once, so the order of calls shapes the layout. Converter reads back what Writer has
 * already written, by position, to underline headings and to decide whether a link's address needs
 * showing. Inside data cells Writer turns breaks into spaces, which keeps a table row on one line.
 * finish() comes last and tidies blank lines and line ends.
 */
#include "compose/HtmlPlainText.h"

#include "compose/HtmlTokens.h"

#include <QList>
#include <QStringList>

namespace corvane::HtmlPlainText {
namespace {

bool isCollapsible(QChar c)
{
    // The non-breaking space is left out on purpose: it counts as content here, so runs of it
    // survive until finish() turns them into ordinary spaces.
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r') || c == QLatin1Char('\f');
}

// True when a style attribute sets that margin to zero (the editor writes "margin-top:0px").
bool zeroMargin(const QString& style, QLatin1String property)
{
    QString compact = style;
    // With the spaces gone, "margin-top: 0px" and "margin-top:0px" match the same way.
    compact.remove(QLatin1Char(' '));
    const qsizetype at = compact.indexOf(property + QLatin1Char(':'), 0, Qt::CaseInsensitive);
    if (at < 0)
        return false;
    qsizetype i = at + property.size() + 1;
    bool digits = false;
    // Consumes only zeros and dots. "0px" and "0.0px" stop at the unit and count as zero; "0.5px"
    // stops at the digit 5 and does not; "10px" consumes nothing, so digits stays false.
    while (i < compact.size() &&
           (compact[i] == QLatin1Char('0') || compact[i] == QLatin1Char('.'))) {
        digits = true;
        ++i;
    }
    return digits && (i == compact.size() || !compact[i].isDigit());
}

// The text being written: breaks and spaces are held back until content follows, so that
// nested blocks never pile up empty lines and no line ends in a space.
class Writer
{
public:
    // Collapses white space across calls: a run of any length, even one split between two text
    // tokens, only sets a flag, and the next visible character writes at most one space.
    void text(QStringView decoded)
    {
        for (const QChar c : decoded) {
            if (isCollapsible(c)) {
                m_pendingSpace = true;
                continue;
            }
            put(c);
        }
    }

    // Keeps spaces and tabs as they are, since put() writes them directly. Dropping the carriage
    // return makes a CR LF pair count as one line end.
    void preformatted(QStringView decoded)
    {
        for (const QChar c : decoded) {
            if (c == QLatin1Char('\r'))
                continue;
            if (c == QLatin1Char('\n'))
                lineBreak();
            else
                put(c);
        }
    }

    void lineBreak()
    {
        // A real line end here would split the table row, so inside a data cell the break becomes
        // a space.
        if (m_cellDepth > 0) {
            m_pendingSpace = true;
            return;
        }
        // Requested block breaks go out first, so this line end is added to them. Two in a row
        // after "a" give "a", an empty line, then the next text.
        flush();
        m_out += QLatin1Char('\n');
        m_pendingSpace = false;
    }

    // The next content starts after at least `lines` line ends (1: a new line, 2: a blank
    // line between). Inside a table cell a block is only a space.
    void block(int lines)
    {
        if (m_cellDepth > 0) {
            m_pendingSpace = true;
            return;
        }
        // The larger request wins instead of the sum: the end of one paragraph and the start of
        // the next both ask for 2, and the result is 2 line ends, not 4.
        if (!m_holdBreaks)
            m_pendingLines = std::max(m_pendingLines, lines);
    }

    // A list item's marker at the start of a new line; the item's own blocks do not move its
    // text away from the marker.
    void marker(const QString& text)
    {
        block(1);
        flush();
        m_out += text;
        // Cleared again by put() at the item's first character, so a paragraph directly inside an
        // item stays on the marker's line. In a data cell blocks are spaces anyway and nothing
        // needs holding.
        m_holdBreaks = m_cellDepth == 0;
        m_pendingSpace = false;
    }

    // Literal text written as it is (a link's address, a cell separator).
    void literal(const QString& text)
    {
        // A space waiting at the end of a link's text belongs after the address, not before it. It
        // is set aside and restored, so "this " followed by "now" reads "this <address> now".
        const bool space = m_pendingSpace;
        m_pendingSpace = false;
        flush();
        m_out += text;
        m_pendingSpace = space;
    }

    void cellSeparator()
    {
        m_pendingSpace = false;
        flush();
        // The separator brings its own spaces, so those already written are removed first. An
        // empty middle cell therefore gives "a | | c".
        while (m_out.endsWith(QLatin1Char(' ')))
            m_out.chop(1);
        m_out += QStringLiteral(" | ");
    }

    // Writes the breaks held back (used where a position must be taken before content).
    void flushBreaks()
    {
        m_pendingSpace = false;
        flush();
    }

    // A depth rather than a flag, because a data cell can hold another table; breaks return only
    // when the outermost cell is left. The clamp at zero absorbs stray end tags.
    void enterCell() { ++m_cellDepth; }
    void leaveCell() { m_cellDepth = std::max(0, m_cellDepth - 1); }

    // Positions count only what has been written. Breaks and a space still pending at that moment
    // land after the position, so callers of since() trim the result or call flushBreaks() first.
    qsizetype size() const { return m_out.size(); }
    QString since(qsizetype position) const { return m_out.mid(position); }

    QString finish() const
    {
        QString text = m_out;
        // Done before the lines are trimmed, so a paragraph holding only a non-breaking space
        // becomes an empty line.
        text.replace(QChar(0xA0), QLatin1Char(' '));
        QStringList lines;
        // While true, further empty lines are dropped, so a run of them shrinks to one anywhere in
        // the text. The result ends in exactly one line end, or is empty when nothing visible was
        // found.
        bool blank = true; // drops leading blank lines
        for (QString line : text.split(QLatin1Char('\n'))) {
            while (line.endsWith(QLatin1Char(' ')))
                line.chop(1);
            if (line.isEmpty()) {
                if (!blank)
                    lines << QString();
                blank = true;
                continue;
            }
            lines << line;
            blank = false;
        }
        while (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }

private:
    void put(QChar c)
    {
        flush();
        m_out += c;
        m_holdBreaks = false;
    }

    // Writes what is pending just before content. Breaks come first and cancel the pending space,
    // since a new line must not start with one.
    void flush()
    {
        // With nothing written yet the request is discarded, so the text never opens with
        // requested line ends.
        if (m_pendingLines > 0 && !m_out.isEmpty()) {
            while (m_out.endsWith(QLatin1Char(' ')))
                m_out.chop(1);
            int trailing = 0;
            for (qsizetype i = m_out.size() - 1; i >= 0 && m_out[i] == QLatin1Char('\n'); --i)
                ++trailing;
            // Only tops up to the requested number: after "a" and one br, a request for 2 adds a
            // single line end.
            for (; trailing < m_pendingLines; ++trailing)
                m_out += QLatin1Char('\n');
            m_pendingSpace = false;
        }
        m_pendingLines = 0;
        const bool lineStart = m_out.isEmpty() || m_out.endsWith(QLatin1Char('\n'));
        // The marker "- " already ends in a space, so white space between it and the item's text
        // adds no second one.
        if (m_pendingSpace && !lineStart && !m_out.endsWith(QLatin1Char(' ')))
            m_out += QLatin1Char(' ');
        m_pendingSpace = false;
    }

    QString m_out;
    int m_pendingLines = 0;
    bool m_pendingSpace = false;
    bool m_holdBreaks = false;
    int m_cellDepth = 0;
};

struct OpenList
{
    bool ordered = false;
    int next = 1;
};

struct OpenLink
{
    QString href;
    // Where the output stood at the opening tag; endLink() takes everything written since then as
    // the link's text, including the alt text of a picture.
    qsizetype start = 0;
};

// Addresses worth showing after a link's text: not page anchors, scripts or empty ones.
bool shownAddress(const QString& href)
{
    const QString h = href.trimmed();
    return !h.isEmpty() && !h.startsWith(QLatin1Char('#')) &&
           !h.startsWith(QLatin1String("javascript:"), Qt::CaseInsensitive);
}

// Holds the state of one conversion. Each stack is pushed by a start tag and popped by its end
// tag, and pops check for an empty stack because mail HTML may have unmatched tags.
class Converter
{
public:
    QString run(const QString& html)
    {
        HtmlTokenizer tokens(html);
        HtmlToken token;
        while (tokens.next(token)) {
            switch (token.kind) {
            case HtmlToken::Kind::Text:
                // Text tokens are ranges of the source with character references still encoded;
                // onText() decodes them.
                onText(QStringView(html).mid(token.start, token.length));
                break;
            case HtmlToken::Kind::StartTag:
                onStart(token);
                break;
            case HtmlToken::Kind::EndTag:
                onEnd(token.name);
                break;
            case HtmlToken::Kind::Comment:
                break;
            }
        }
        return m_out.finish();
    }

private:
    // References are decoded before white space is handled, so a decoded non-breaking space is
    // kept while ordinary spaces collapse.
    void onText(QStringView raw)
    {
        if (m_skipDepth > 0)
            return;
        const QString text = HtmlText::decodeReferences(raw);
        if (m_preDepth > 0)
            m_out.preformatted(text);
        else
            m_out.text(text);
    }

    static int headingLevel(const QString& name)
    {
        if (name.size() == 2 && name[0] == QLatin1Char('h') && name[1] >= QLatin1Char('1') &&
            name[1] <= QLatin1Char('6'))
            return name[1].digitValue();
        return 0;
    }

    static bool isSkipped(const QString& name)
    {
        return name == QLatin1String("head") || name == QLatin1String("script") ||
               name == QLatin1String("style") || name == QLatin1String("title");
    }

    // Lines between paragraphs: a blank one, but none for the editor's margin-less paragraphs
    // and for paragraphs inside list items.
    int paragraphLines(const HtmlToken& token) const
    {
        if (!m_lists.isEmpty())
            return 1;
        const HtmlAttribute* style = token.attribute(u"style");
        const bool tight = style && zeroMargin(style->value, QLatin1String("margin-top")) &&
                           zeroMargin(style->value, QLatin1String("margin-bottom"));
        return tight ? 1 : 2;
    }

    void onStart(const HtmlToken& token)
    {
        const QString& name = token.name;
        if (name == QLatin1String("body")) {
            // HTML allows the head's end tag to be left out. Resetting here, before the skip test,
            // keeps such a head from hiding the whole message.
            m_skipDepth = 0;
            return;
        }
        if (isSkipped(name)) {
            ++m_skipDepth;
            return;
        }
        if (m_skipDepth > 0)
            return;
        if (name == QLatin1String("br")) {
            m_out.lineBreak();
        } else if (name == QLatin1String("p")) {
            // Remembered because the end tag carries no style, and onEnd() has to request the same
            // spacing.
            m_paragraphLines = paragraphLines(token);
            m_out.block(m_paragraphLines);
        } else if (name == QLatin1String("div") || name == QLatin1String("tr") ||
                   name == QLatin1String("table") || name == QLatin1String("dt") ||
                   name == QLatin1String("dd") || name == QLatin1String("center") ||
                   name == QLatin1String("address")) {
            m_out.block(1);
            if (name == QLatin1String("tr"))
                m_cells << 0;
            // A table that lays a mail out (role="presentation") holds blocks, not data: its
            // cells read as the paragraphs they are.
            if (name == QLatin1String("table")) {
                const HtmlAttribute* role = token.attribute(u"role");
                m_layoutTables << (role &&
                                   role->value.trimmed().compare(QLatin1String("presentation"),
                                                                 Qt::CaseInsensitive) == 0);
            }
        } else if (name == QLatin1String("blockquote")) {
            m_out.block(2);
        } else if (name == QLatin1String("pre")) {
            m_out.block(2);
            ++m_preDepth;
        } else if (const int level = headingLevel(name)) {
            m_out.block(2);
            // Breaks are written now so that the heading's start lies after them, and the text
            // measured by endHeading() is the heading alone.
            m_out.flushBreaks();
            m_headingStart = m_out.size();
            m_headingLevel = level;
        } else if (name == QLatin1String("ul") || name == QLatin1String("ol")) {
            OpenList list;
            list.ordered = name == QLatin1String("ol");
            if (const HtmlAttribute* start = token.attribute(u"start")) {
                bool ok = false;
                const int first = start->value.trimmed().toInt(&ok);
                if (ok)
                    list.next = first;
            }
            m_lists << list;
            m_out.block(1);
        } else if (name == QLatin1String("li")) {
            onListItem();
        } else if (name == QLatin1String("td") || name == QLatin1String("th")) {
            const bool layout = !m_layoutTables.isEmpty() && m_layoutTables.last();
            // Recorded for both kinds of cell, so that onEnd() knows whether there is a data cell
            // to leave.
            m_cellIsLayout << layout;
            if (layout) {
                m_out.block(1);
                return;
            }
            // The count is raised even for the first cell, which sees 0 and gets no separator; the
            // second sees 1 and gets one. This precedes enterCell() so that breaks owed before the
            // cell are settled first.
            if (!m_cells.isEmpty() && m_cells.last()++ > 0)
                m_out.cellSeparator();
            m_out.enterCell();
        } else if (name == QLatin1String("a")) {
            const HtmlAttribute* href = token.attribute(u"href");
            // A link without an address is pushed too, so its end tag removes its own entry and
            // not that of an enclosing link.
            m_links << OpenLink{href ? href->value.trimmed() : QString(), m_out.size()};
        } else if (name == QLatin1String("img")) {
            if (const HtmlAttribute* alt = token.attribute(u"alt"))
                m_out.text(alt->value);
        } else if (name == QLatin1String("hr")) {
            m_out.block(1);
            m_out.literal(QString(20, QLatin1Char('-')));
            m_out.block(1);
        }
    }

    void onListItem()
    {
        // An item outside any list gets an unordered one, which makes last() below valid.
        if (m_lists.isEmpty())
            m_lists << OpenList();
        OpenList& list = m_lists.last();
        // Two spaces for each level below the first. A nested unordered item starts with "  - ",
        // and an ordered list with start 3 yields "3. " and then "4. ".
        const QString indent(2 * (m_lists.size() - 1), QLatin1Char(' '));
        m_out.marker(indent + (list.ordered ? QString::number(list.next++) + QStringLiteral(". ")
                                            : QStringLiteral("- ")));
    }

    void onEnd(const QString& name)
    {
        // Handled before the skip test below, otherwise the depth could never come down again.
        if (isSkipped(name)) {
            m_skipDepth = std::max(0, m_skipDepth - 1);
            return;
        }
        if (m_skipDepth > 0)
            return;
        if (name == QLatin1String("p")) {
            m_out.block(m_paragraphLines);
        } else if (name == QLatin1String("div") || name == QLatin1String("li") ||
                   name == QLatin1String("dt") || name == QLatin1String("dd") ||
                   name == QLatin1String("center") || name == QLatin1String("address")) {
            m_out.block(1);
        } else if (name == QLatin1String("tr")) {
            if (!m_cells.isEmpty())
                m_cells.removeLast();
            m_out.block(1);
        } else if (name == QLatin1String("table")) {
            if (!m_layoutTables.isEmpty())
                m_layoutTables.removeLast();
            m_out.block(1);
        } else if (name == QLatin1String("blockquote")) {
            m_out.block(2);
        } else if (name == QLatin1String("pre")) {
            m_preDepth = std::max(0, m_preDepth - 1);
            m_out.block(2);
        } else if (headingLevel(name) > 0) {
            endHeading();
        } else if (name == QLatin1String("ul") || name == QLatin1String("ol")) {
            if (!m_lists.isEmpty())
                m_lists.removeLast();
            // The list is popped first, so only the end of the outermost one asks for a blank
            // line; a nested list returns to its parent's next item without a gap.
            m_out.block(m_lists.isEmpty() ? 2 : 1);
        } else if (name == QLatin1String("td") || name == QLatin1String("th")) {
            const bool layout = !m_cellIsLayout.isEmpty() && m_cellIsLayout.takeLast();
            if (layout)
                m_out.block(1);
            else
                m_out.leaveCell();
        } else if (name == QLatin1String("a")) {
            endLink();
        }
    }

    void endHeading()
    {
        if (m_headingLevel == 0)
            return;
        const QString heading = m_out.since(m_headingStart).trimmed();
        if (m_headingLevel <= 2 && !heading.isEmpty()) {
            // The underline matches the last line only. Without a line end lastIndexOf() gives -1
            // and the whole length remains; for "Big" over "News" it is 8 - 3 - 1 = 4.
            const qsizetype lastLine = heading.size() - heading.lastIndexOf(QLatin1Char('\n')) - 1;
            m_out.lineBreak();
            m_out.literal(
                QString(lastLine, m_headingLevel == 1 ? QLatin1Char('=') : QLatin1Char('-')));
        }
        m_headingLevel = 0;
        m_out.block(2);
    }

    void endLink()
    {
        if (m_links.isEmpty())
            return;
        const OpenLink link = m_links.takeLast();
        if (!shownAddress(link.href))
            return;
        const QString text = m_out.since(link.start).trimmed();
        QString bare = link.href;
        if (bare.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
            bare = bare.mid(7);
        // A link with no text shows its address as the text. Otherwise the address follows in
        // angle brackets, unless the text already equals it, with or without "mailto:" and
        // ignoring case.
        if (text.isEmpty())
            m_out.text(link.href);
        else if (text.compare(link.href, Qt::CaseInsensitive) != 0 &&
                 text.compare(bare, Qt::CaseInsensitive) != 0)
            m_out.literal(QStringLiteral(" <") + link.href + QLatin1Char('>'));
    }

    Writer m_out;
    QList<OpenList> m_lists;
    QList<OpenLink> m_links;
    QList<int> m_cells;         // cells seen in each open table row
    QList<bool> m_layoutTables; // per open table: it lays the mail out (role="presentation")
    QList<bool> m_cellIsLayout; // per open cell: it belongs to such a table
    int m_skipDepth = 0;
    int m_preDepth = 0;
    int m_headingLevel = 0;
    int m_paragraphLines = 1;
    qsizetype m_headingStart = 0;
};

} // namespace

QString fromHtml(const QString& html)
{
    // A new Converter for each call, because its output and stacks are not reset between runs.
    return Converter().run(html);
}

} // namespace corvane::HtmlPlainText
