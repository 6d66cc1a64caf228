/*
 * Rewrites a message's HTML into a form that mail programs show alike: style rules become inline
 * styles, and the content stands in a centred container table. Writer first cuts the whole
 * document into tokens, then readDocument() gathers the style sheet, the head's items and the
 * body's font size, since each element written later depends on them. write() then goes through
 * the tokens once more, copying text as it stands and rebuilding start tags. A stack of Context
 * carries font and table settings from an element to those inside it. A document that already has
 * the container class gets no second container.
 */
#include "compose/EmailHtmlWriter.h"

#include "compose/CssDeclarations.h"
#include "compose/HtmlTokens.h"
#include "compose/MailStyleSheet.h"
#include "messages/MailTypography.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace corvane {
namespace {

using Kind = HtmlToken::Kind;

// Written on this writer's own container and looked for by readDocument(), so HTML that has been
// through the writer once is recognized by it.
const QString ContainerClass = QStringLiteral("mail-container");
const QString DefaultLinkColour = QStringLiteral("#0000ff");
const QString DefaultBorderColour = QStringLiteral("#999999");
constexpr int ParagraphSpacing = 12;    // px below a paragraph or a list
constexpr int ListItemSpacing = 4;      // px below a list item
constexpr int ListIndentPerLevel = 24;  // px per level of a list
constexpr int BlockIndentPerLevel = 40; // px per level of an indented paragraph, as the editor

// Elements without an end tag. writeStartTag() keeps them off the stack, as no end tag would take
// them off again.
bool isVoid(const QString& tag)
{
    static const QSet<QString> tags{"area",  "base", "br",   "col",   "embed",  "hr",    "img",
                                    "input", "link", "meta", "param", "source", "track", "wbr"};
    return tags.contains(tag);
}

// A table that lays a mail out (as this writer's container and the starter templates do) is
// the author's: its borders, spacing and cells stay as written.
bool isLayoutTable(const HtmlToken& token)
{
    const HtmlAttribute* role = token.attribute(u"role");
    return role && role->value.compare(QLatin1String("presentation"), Qt::CaseInsensitive) == 0;
}

bool isHeading(const QString& tag)
{
    return tag.size() == 2 && tag[0] == QLatin1Char('h') && tag[1] >= QLatin1Char('1') &&
           tag[1] <= QLatin1Char('6');
}

bool isMonospaced(const QString& tag)
{
    static const QSet<QString> tags{"pre", "code", "tt", "kbd", "samp"};
    return tags.contains(tag);
}

// "0", "0px", "0pt", "0em" and no value at all are no length.
bool isZero(const QString& length)
{
    static const QRegularExpression zero(QStringLiteral("^\\s*-?0*\\.?0*\\s*([a-z%]*)\\s*$"));
    return length.isEmpty() || zero.match(length).hasMatch();
}

// The whole number at the start of a length: "12.7px" gives 12, while "auto" and a number too
// large for an int give 0. The unit is not looked at, so the code that reads width attributes
// rules out percentages first.
int pixels(const QString& length)
{
    static const QRegularExpression number(QStringLiteral("^\\s*(-?[0-9]+)"));
    const QRegularExpressionMatch match = number.match(length);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

QString px(int value)
{
    return value == 0 ? QStringLiteral("0") : QString::number(value) + QStringLiteral("px");
}

QString escapedAttribute(QString value)
{
    // The ampersand goes first; later, it would escape the references made by the other
    // replacements again.
    return value.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('"'), QLatin1String("&quot;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"));
}

// The name a picture is known by: its file's name without the extension.
QString pictureName(const QString& source)
{
    // A scheme of one letter is a drive: "C:/img/logo.png" is taken as a path and gives "logo".
    const QUrl url(source);
    const QString path =
        url.isValid() && !url.scheme().isEmpty() && url.scheme().size() > 1 ? url.path() : source;
    // A file chosen by a merge field is named by no text of the sender's.
    static const QRegularExpression token(QStringLiteral("<<[^<>]*>>"));
    return QFileInfo(QUrl::fromPercentEncoding(path.toUtf8())).completeBaseName().remove(token);
}

// What the writer knows of the elements that hold the one it writes.
struct Context
{
    // writeStartTag() copies the context of the parent and changes the copy, so an element
    // inherits these values and its parent's come back when it is closed. The table values are
    // those of the nearest table that is not a layout table; layoutTable tells whether the nearest
    // table is one.
    QString tag;
    QString family;
    int size = MailTypography::DefaultPixelSize;
    bool borderedTable = false;
    bool layoutTable = false;
    QString borderColour;
    int cellPadding = 0;
};

// One attribute as it goes out: raw text from the source, or a new value.
struct OutAttribute
{
    QString name;
    // Goes out without further escaping, so a new value must be escaped before it is put here.
    QString raw; // as written in the source (references not decoded)
    // False for a bare attribute such as nowrap, which is then written without an equals sign.
    bool hasValue = true;
};

// Writes one document and is then done: its fields are filled along the way and never reset.
class Writer
{
public:
    Writer(const QString& html, const QList<MessagePictures::Picture>& pictures)
        : m_html(html)
    {
        // Keyed by the "cid:" address that stands in an img's src, so that picture() can name the
        // picture after its file and not after its content id.
        for (const MessagePictures::Picture& picture : pictures)
            m_pictureNames.insert(QStringLiteral("cid:") + QString::fromUtf8(picture.contentId),
                                  QFileInfo(picture.path).completeBaseName());
        HtmlTokenizer tokenizer(html);
        HtmlToken token;
        while (tokenizer.next(token))
            m_tokens << token;
    }

    QString write();

private:
    QString raw(const HtmlToken& token) const { return m_html.mid(token.start, token.length); }
    QString rawValue(const HtmlAttribute& a) const
    {
        return m_html.mid(a.valueStart, a.valueLength);
    }
    void readDocument();
    QString head() const;
    void writeBodyOpen();
    void writeBodyClose();
    void writeStartTag(qsizetype index);
    void writeEndTag(const HtmlToken& token);
    CssDeclarations styleOf(const HtmlToken& token) const;
    void mapFonts(CssDeclarations& style, Context& context) const;
    QString mappedSize(const QString& size) const;
    void typography(const QString& tag, CssDeclarations& style, const Context& context) const;
    void paragraphMargins(qsizetype index, CssDeclarations& style, int bottom) const;
    void table(const HtmlToken& token, CssDeclarations& style, QList<OutAttribute>& attributes,
               Context& context) const;
    void cell(CssDeclarations& style, const Context& table) const;
    void picture(const HtmlToken& token, CssDeclarations& style,
                 QList<OutAttribute>& attributes) const;
    void link(qsizetype index, CssDeclarations& style) const;
    void font(const HtmlToken& token, CssDeclarations& style,
              QList<OutAttribute>& attributes) const;
    bool isEmptyParagraph(qsizetype index) const;
    qsizetype nextSignificant(qsizetype index) const;
    qsizetype endOf(qsizetype index) const;

    // Held by reference, and tokens are positions in it: the text must outlive the Writer and stay
    // unchanged.
    const QString& m_html;
    QList<HtmlToken> m_tokens;
    QHash<QString, QString> m_pictureNames;
    MailStyleSheet m_sheet;
    QString m_htmlAttributes;
    QStringList m_headItems;
    QString m_title;
    // Index of the first body tag, or -1 when the document has none.
    qsizetype m_bodyTag = -1;
    bool m_hasContainer = false;
    // The body's font size as the document gives it. m_bodyPixels is that size raised to the
    // minimum, and m_scale is the second divided by the first.
    int m_basePixels = MailTypography::DefaultPixelSize;
    int m_bodyPixels = MailTypography::DefaultPixelSize;
    double m_scale = 1.0;
    CssDeclarations m_bodyStyle;
    // The open elements, innermost last. Its first entry is pushed by writeBodyOpen() and stands
    // for the body.
    QList<Context> m_stack;
    QString m_out;
};

// The style of an element: the sheet's rules, then each of its style attributes (the editor
// writes some elements with two).
CssDeclarations Writer::styleOf(const HtmlToken& token) const
{
    QStringList classes;
    if (const HtmlAttribute* klass = token.attribute(u"class"))
        classes = klass->value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    CssDeclarations style = m_sheet.declarationsFor(token.name, classes);
    for (const HtmlAttribute& attribute : token.attributes) {
        if (attribute.name == QLatin1String("style"))
            style.add(attribute.value);
    }
    return style;
}

// Collects in one pass what must be known before the first element is written. The order at the
// end matters: styleOf() needs the parsed sheet, and the scale needs the body's style.
void Writer::readDocument()
{
    QString css;
    bool inHead = false;
    for (qsizetype i = 0; i < m_tokens.size(); ++i) {
        const HtmlToken& token = m_tokens[i];
        // The sheet's text is the token right after the style tag; several sheets are joined in
        // document order.
        if (token.kind == Kind::StartTag && token.name == QLatin1String("style") &&
            i + 1 < m_tokens.size() && m_tokens[i + 1].kind == Kind::Text)
            css += raw(m_tokens[i + 1]) + QLatin1Char('\n');
        if (token.kind == Kind::StartTag && token.name == QLatin1String("table") &&
            token.attribute(u"class") &&
            token.attribute(u"class")->value.split(QLatin1Char(' ')).contains(ContainerClass))
            m_hasContainer = true;
        if (token.kind == Kind::StartTag && token.name == QLatin1String("html")) {
            for (const HtmlAttribute& attribute : token.attributes)
                m_htmlAttributes += QLatin1Char(' ') + attribute.name + QLatin1String("=\"") +
                                    escapedAttribute(attribute.value) + QLatin1Char('"');
        }
        if (token.kind == Kind::StartTag && token.name == QLatin1String("body") && m_bodyTag < 0)
            m_bodyTag = i;
        if (token.name == QLatin1String("head"))
            inHead = token.kind == Kind::StartTag;
        if (token.kind == Kind::StartTag && token.name == QLatin1String("title")) {
            const qsizetype end = endOf(i);
            for (qsizetype t = i + 1; t < end; ++t)
                m_title += raw(m_tokens[t]);
        }
        // These elements are gathered wherever they stand, also in the body, because write()
        // leaves them out everywhere and head() puts them back.
        const bool headElement =
            token.kind == Kind::StartTag &&
            (token.name == QLatin1String("meta") || token.name == QLatin1String("link") ||
             token.name == QLatin1String("base"));
        if (headElement && token.name == QLatin1String("meta")) {
            const HtmlAttribute* name = token.attribute(u"name");
            const QString kind = name ? name->value.toLower() : QString();
            // The metas this writer sets, and the editor's own marker.
            if (token.attribute(u"charset") || token.attribute(u"http-equiv") ||
                kind == QLatin1String("viewport") || kind == QLatin1String("color-scheme") ||
                kind == QLatin1String("supported-color-schemes") ||
                kind == QLatin1String("qrichtext"))
                continue;
        }
        if (headElement || (inHead && token.kind == Kind::Comment))
            m_headItems << raw(token);
    }
    m_sheet = MailStyleSheet(css);
    if (m_bodyTag >= 0)
        m_bodyStyle = styleOf(m_tokens[m_bodyTag]);
    const QString basePixels = MailTypography::pixelsOf(m_bodyStyle.value("font-size"));
    // At least 1, because the scale is a division by this number.
    if (!basePixels.isEmpty())
        m_basePixels = std::max(1, pixels(basePixels));
    m_bodyPixels = std::max(MailTypography::BodyMinimumPixelSize, m_basePixels);
    m_scale = double(m_bodyPixels) / m_basePixels;
}

// Turns a font size of the document into one for the mail. When a body of 10px is raised to 15px,
// the scale is 1.5 and 18px scales to 27px. A size that pixelsOf() cannot turn into pixels is
// returned as written.
QString Writer::mappedSize(const QString& size) const
{
    const QString inPixels = MailTypography::pixelsOf(size);
    if (inPixels.isEmpty())
        return size;
    const int value = pixels(inPixels);
    // Text of the body's own size gets the new body size, even when a keyword named it.
    if (value == m_basePixels)
        return px(m_bodyPixels);
    // Keywords name absolute sizes; lengths are the editor's and grow with its body text.
    const bool keyword = !size.contains(QRegularExpression(QStringLiteral("[0-9]")));
    const int scaled = keyword ? value : int(std::lround(value * m_scale));
    return px(std::max(MailTypography::SmallestPixelSize, scaled));
}

// Maps the element's own font settings and notes the results in its context, where typography()
// and the elements inside find them. A size without a pixel value leaves context.size as
// inherited.
void Writer::mapFonts(CssDeclarations& style, Context& context) const
{
    if (style.has("font-family")) {
        style.set("font-family", MailTypography::fontStack(style.value("font-family")));
        context.family = style.value("font-family");
    }
    if (style.has("font-size")) {
        style.set("font-size", mappedSize(style.value("font-size")));
        const QString inPixels = MailTypography::pixelsOf(style.value("font-size"));
        if (!inPixels.isEmpty())
            context.size = pixels(inPixels);
    }
}

// Table cells carry their face, size and line height themselves: some mail programs do not
// pass them on from the body into tables. Paragraphs and lists inherit them from their cell.
void Writer::typography(const QString& tag, CssDeclarations& style, const Context& context) const
{
    // Each value is set only where the element has none, so the document's own choice stays. A
    // heading is given no size here.
    const bool heading = isHeading(tag);
    if (heading) {
        style.setIfAbsent("font-family", context.family);
        style.setIfAbsent("line-height", QStringLiteral("1.3"));
    } else if (tag == QLatin1String("td") || tag == QLatin1String("th")) {
        style.setIfAbsent("font-family", context.family);
        style.setIfAbsent("font-size", px(context.size));
        style.setIfAbsent("line-height", QStringLiteral("1.5"));
    }
}

// Where the element that starts at index ends: its end tag, or for a paragraph written
// without one (HTML from elsewhere) its last token before the next block, as browsers read
// it. So a document of such paragraphs is read once, not once per paragraph.
qsizetype Writer::endOf(qsizetype index) const
{
    // Compared with start and end tags alike: a paragraph without an end tag is closed by the next
    // block or by the end of the cell that holds it.
    static const QSet<QString> closesParagraph{
        "p",  "div", "table", "ul", "ol", "li", "h1", "h2",         "h3",   "h4",
        "h5", "h6",  "pre",   "hr", "td", "th", "tr", "blockquote", "body", "html"};
    const QString& name = m_tokens[index].name;
    const bool paragraph = name == QLatin1String("p");
    for (qsizetype i = index + 1; i < m_tokens.size(); ++i) {
        const HtmlToken& token = m_tokens[i];
        if (token.kind == Kind::EndTag && token.name == name)
            return i;
        if (paragraph && token.kind != Kind::Text && token.kind != Kind::Comment &&
            closesParagraph.contains(token.name))
            return i - 1;
    }
    // One past the last token when nothing ends the element; callers have to allow for that before
    // they use it as an index.
    return m_tokens.size();
}

// The first token after index that is not white space.
qsizetype Writer::nextSignificant(qsizetype index) const
{
    for (qsizetype i = index + 1; i < m_tokens.size(); ++i) {
        // A comment counts as significant, being no text.
        if (m_tokens[i].kind != Kind::Text || !raw(m_tokens[i]).trimmed().isEmpty())
            return i;
    }
    return m_tokens.size();
}

// A paragraph that holds nothing but line breaks: the editor's blank line.
bool Writer::isEmptyParagraph(qsizetype index) const
{
    const HtmlToken& token = m_tokens[index];
    if (token.kind != Kind::StartTag || token.name != QLatin1String("p"))
        return false;
    // The editor marks its blank lines with this property. It is read from the source token, so
    // the removal of "-qt-" properties in writeStartTag() does not hide it.
    if (styleOf(token).value("-qt-paragraph-type") == QLatin1String("empty"))
        return true;
    // endOf gives the end tag, or the last token of a paragraph that has none.
    const qsizetype end = std::min(endOf(index), m_tokens.size() - 1);
    for (qsizetype i = index + 1; i <= end; ++i) {
        const HtmlToken& inner = m_tokens[i];
        if (inner.kind == Kind::EndTag && inner.name == QLatin1String("p"))
            break;
        // The raw text is examined, with references not decoded: a paragraph that holds just an
        // nbsp reference counts as having content.
        if (inner.kind == Kind::Text && raw(inner).trimmed().isEmpty())
            continue;
        if (inner.name == QLatin1String("br") || inner.name == QLatin1String("span"))
            continue;
        return false;
    }
    return true;
}

// Space below a block where its margins were all zero (the editor's), except before a blank
// paragraph that already makes the space and at the end of what holds it.
void Writer::paragraphMargins(qsizetype index, CssDeclarations& style, int bottom) const
{
    if (style.has("margin"))
        return;
    if (!isZero(style.value("margin-top")) || !isZero(style.value("margin-bottom")))
        return;
    const qsizetype next = nextSignificant(endOf(index));
    // An end tag next means that this is the last block in its cell, list or other holder. The
    // check for the end of the tokens also guards the isEmptyParagraph(next) below, which would
    // read past the list.
    const bool last = next >= m_tokens.size() || m_tokens[next].kind == Kind::EndTag;
    if (isEmptyParagraph(index) || last || isEmptyParagraph(next))
        bottom = 0;
    // The sides are read before the single margins are removed, then joined in the order top,
    // right, bottom, left. A paragraph indented by one level, with text after it, gets "0 0 12px
    // 40px".
    const QString left = style.value("margin-left");
    const QString right = style.value("margin-right");
    style.remove("margin-top");
    style.remove("margin-bottom");
    style.remove("margin-left");
    style.remove("margin-right");
    QString margin = QStringLiteral("0 ") + (isZero(right) ? QStringLiteral("0") : right) +
                     QLatin1Char(' ') + px(bottom);
    if (!isZero(left))
        margin += QLatin1Char(' ') + left;
    style.set("margin", margin);
}

// Settles a data table's look and leaves in the context what cell() needs for its cells: whether
// there are borders, their colour and the padding.
void Writer::table(const HtmlToken& token, CssDeclarations& style, QList<OutAttribute>& attributes,
                   Context& context) const
{
    const HtmlAttribute* border = token.attribute(u"border");
    const QString borderStyle = style.value("border-style").toLower();
    // A table has borders when its border attribute is above 0, its border style is neither none
    // nor zero, or its border width is not zero and the border style is not none.
    context.borderedTable =
        ((border && border->value.trimmed().toInt() > 0) ||
         (style.has("border") && !style.value("border").contains(QLatin1String("none")) &&
          !isZero(style.value("border"))) ||
         (style.has("border-width") && !isZero(style.value("border-width")) &&
          borderStyle != QLatin1String("none")));
    // The style's colour comes first, then the bordercolor attribute, then the default.
    context.borderColour = style.value("border-color");
    if (context.borderColour.isEmpty()) {
        const HtmlAttribute* colour = token.attribute(u"bordercolor");
        context.borderColour = colour ? colour->value : DefaultBorderColour;
    }
    const HtmlAttribute* padding = token.attribute(u"cellpadding");
    context.cellPadding = padding ? padding->value.trimmed().toInt() : 0;
    style.set("border-collapse", QStringLiteral("collapse"));
    for (const char* property : {"border-style", "border-width", "border-color"})
        style.remove(property);
    // A border is drawn one pixel wide whatever width was asked for: a border of 2 with the colour
    // #336699 becomes "1px solid #336699".
    if (context.borderedTable)
        style.set("border", QStringLiteral("1px solid ") + context.borderColour);
    // Takes out the old values before the zeros are added below, so that no attribute appears
    // twice. The padding is not lost: cell() writes it on each cell as a style.
    attributes.removeIf([](const OutAttribute& a) {
        return a.name == QLatin1String("border") || a.name == QLatin1String("cellspacing") ||
               a.name == QLatin1String("cellpadding") || a.name == QLatin1String("bordercolor");
    });
    attributes << OutAttribute{QStringLiteral("cellspacing"), QStringLiteral("0")}
               << OutAttribute{QStringLiteral("cellpadding"), QStringLiteral("0")};
    // A table wider than the content gives way to the full width of its holder; percentages stay
    // as written.
    for (OutAttribute& attribute : attributes) {
        if (attribute.name == QLatin1String("width") && !attribute.raw.contains('%') &&
            pixels(attribute.raw) > EmailHtmlWriter::ContentWidth)
            attribute.raw = QStringLiteral("100%");
    }
    style.setIfAbsent("max-width", QStringLiteral("100%"));
}

void Writer::cell(CssDeclarations& style, const Context& table) const
{
    // A padding of up to 6 pixels is replaced by the roomier default: cellpadding 4 gives "6px
    // 8px" and 10 gives "10px". A padding in the cell's own style stands.
    if (!style.has("padding"))
        style.set("padding",
                  table.cellPadding > 6 ? px(table.cellPadding) : QStringLiteral("6px 8px"));
    if (table.borderedTable)
        style.setIfAbsent("border", QStringLiteral("1px solid ") + table.borderColour);
}

void Writer::picture(const HtmlToken& token, CssDeclarations& style,
                     QList<OutAttribute>& attributes) const
{
    // An alt that is present but empty is kept, since an empty text marks a picture as decoration.
    // A missing one is filled with the file's name, looked up by the cid: address or else taken
    // from src.
    if (!token.attribute(u"alt")) {
        const HtmlAttribute* source = token.attribute(u"src");
        const QString src = source ? source->value.trimmed() : QString();
        const QString name = m_pictureNames.value(src, pictureName(src));
        attributes << OutAttribute{QStringLiteral("alt"), escapedAttribute(name)};
    }
    // The width in pixels comes from the attribute, or else from the style. It stays 0 when
    // neither gives one, and then the width is left as written.
    int width = 0;
    for (const OutAttribute& attribute : attributes) {
        if (attribute.name == QLatin1String("width") && !attribute.raw.contains('%'))
            width = pixels(attribute.raw);
    }
    const bool styleInPixels = style.value("width").endsWith(QLatin1String("px"));
    if (width <= 0 && styleInPixels)
        width = pixels(style.value("width"));
    // In this writer's container the content stands inside its padding; a document with a
    // container of its own lays its pictures out itself, up to the container's width.
    const int widest =
        m_hasContainer ? EmailHtmlWriter::ContainerWidth : EmailHtmlWriter::ContentWidth;
    if (width > widest) {
        // Smaller than it was written: its height follows from its width.
        width = widest;
        attributes.removeIf(
            [](const OutAttribute& a) { return a.name == QLatin1String("height"); });
        style.remove("height");
        if (styleInPixels)
            style.set("width", px(width));
    }
    if (width > 0) {
        // Written anew as a plain number, so "300px" becomes 300, and a width known from the style
        // alone gets its attribute too.
        attributes.removeIf([](const OutAttribute& a) { return a.name == QLatin1String("width"); });
        attributes << OutAttribute{QStringLiteral("width"), QString::number(width)};
    }
    // Lets the picture shrink on a narrow screen while it keeps its proportions, as the height
    // follows the width.
    style.set("max-width", QStringLiteral("100%"));
    style.set("height", QStringLiteral("auto"));
}

// Mail programs give links their own colour unless the link names one; the editor writes
// the colour and underline on the text inside the link.
void Writer::link(qsizetype index, CssDeclarations& style) const
{
    CssDeclarations inner;
    // Only a span that comes directly after the link's tag is read; text in between means the
    // defaults apply.
    const qsizetype next = index + 1;
    if (next < m_tokens.size() && m_tokens[next].kind == Kind::StartTag &&
        m_tokens[next].name == QLatin1String("span"))
        inner = styleOf(m_tokens[next]);
    style.setIfAbsent("color", inner.has("color") ? inner.value("color") : DefaultLinkColour);
    style.setIfAbsent("text-decoration", inner.has("text-decoration")
                                             ? inner.value("text-decoration")
                                             : QStringLiteral("underline"));
}

// The attributes of <font> (from HTML written elsewhere) as the style a mail program reads.
void Writer::font(const HtmlToken& token, CssDeclarations& style,
                  QList<OutAttribute>& attributes) const
{
    // Pixels for the font sizes 1 to 7.
    static const int sizes[] = {10, 13, 16, 18, 24, 32, 48};
    if (const HtmlAttribute* face = token.attribute(u"face"))
        style.setIfAbsent("font-family", face->value);
    if (const HtmlAttribute* colour = token.attribute(u"color"))
        style.setIfAbsent("color", colour->value);
    if (const HtmlAttribute* size = token.attribute(u"size")) {
        const QString value = size->value.trimmed();
        int step = value.toInt();
        // A signed size counts from the normal size 3: "+1" is step 4, thus 18px, and "-1" is step
        // 2, thus 13px. Steps above 7 are held at 48px; below 1, as for text that is no number, no
        // size is set.
        if (value.startsWith(QLatin1Char('+')) || value.startsWith(QLatin1Char('-')))
            step += 3;
        if (step >= 1)
            style.setIfAbsent("font-size", px(sizes[std::min(step, 7) - 1]));
    }
    // These now stand in the style, where a style the element already had wins over them.
    attributes.removeIf([](const OutAttribute& a) {
        return a.name == QLatin1String("face") || a.name == QLatin1String("color") ||
               a.name == QLatin1String("size");
    });
}

// Builds the element's style in a fixed order: the merged source styles, then font attributes,
// indents, font mapping, the rules of the tag and last the typography defaults. The tag is then
// written with its attributes and one style attribute.
void Writer::writeStartTag(qsizetype index)
{
    const HtmlToken& token = m_tokens[index];
    const QString& tag = token.name;
    Context context = m_stack.isEmpty() ? Context() : m_stack.back();
    context.tag = tag;
    // Set for each table, so a data table inside a layout table is treated as data and the outer
    // setting returns after it.
    if (tag == QLatin1String("table"))
        context.layoutTable = isLayoutTable(token);
    CssDeclarations style = styleOf(token);
    QList<OutAttribute> attributes;
    for (const HtmlAttribute& attribute : token.attributes) {
        // styleOf() has merged these already; the result is written as a single attribute below.
        if (attribute.name == QLatin1String("style"))
            continue;
        attributes << OutAttribute{attribute.name,
                                   attribute.valueStart < 0 ? QString() : rawValue(attribute),
                                   attribute.valueStart >= 0};
    }

    if (tag == QLatin1String("font"))
        font(token, style, attributes);
    // Both indents must be read before the next statement removes the editor's properties.
    const int blockIndent = pixels(style.value("-qt-block-indent"));
    const int listIndent = pixels(style.value("-qt-list-indent"));
    style.removeStartingWith(QStringLiteral("-qt-"));
    if (style.has("text-indent") && isZero(style.value("text-indent")))
        style.remove("text-indent");
    // Has to come before paragraphMargins(), which folds margin-left into the shorthand. A block
    // indent of 2 on a left margin of 10px gives 10 + 2 * 40 = 90px.
    if (blockIndent > 0)
        style.set("margin-left",
                  px(pixels(style.value("margin-left")) + blockIndent * BlockIndentPerLevel));
    if (isMonospaced(tag))
        style.setIfAbsent("font-family", QStringLiteral("monospace"));
    // Comes after font() and the monospace default, so that their faces and sizes are mapped as
    // well, and before typography(), which reads the context filled here.
    mapFonts(style, context);

    if (tag == QLatin1String("p")) {
        paragraphMargins(index, style, ParagraphSpacing);
    } else if (tag == QLatin1String("li")) {
        paragraphMargins(index, style, ListItemSpacing);
    } else if (tag == QLatin1String("ul") || tag == QLatin1String("ol")) {
        paragraphMargins(index, style, ParagraphSpacing);
        // A missing padding counts as zero too. A list indent of 2 gives 48px; without one, the
        // list is taken as level 1.
        if (isZero(style.value("padding-left")))
            style.set("padding-left", px(std::max(1, listIndent) * ListIndentPerLevel));
    } else if (tag == QLatin1String("table") && !isLayoutTable(token)) {
        table(token, style, attributes, context);
    } else if ((tag == QLatin1String("td") || tag == QLatin1String("th")) && !context.layoutTable) {
        cell(style, context);
    } else if (tag == QLatin1String("img")) {
        // An anchor without href is a mere target and gets no link colour or underline.
        picture(token, style, attributes);
    } else if (tag == QLatin1String("a") && token.attribute(u"href")) {
        link(index, style);
    } else if (tag == QLatin1String("hr")) {
        style.remove("height");
        style.remove("border-width");
        style.set("border", QStringLiteral("0"));
        style.setIfAbsent("border-top", QStringLiteral("1px solid #cccccc"));
        style.setIfAbsent("margin", QStringLiteral("16px 0"));
    }
    // Cells of a layout table keep their own type settings, but headings in them still get a face
    // and a line height.
    if (!context.layoutTable || isHeading(tag))
        typography(tag, style, context);

    m_out += QLatin1Char('<') + tag;
    for (const OutAttribute& attribute : attributes) {
        m_out += QLatin1Char(' ') + attribute.name;
        if (!attribute.hasValue)
            continue;
        // The source text is not decoded, so a double quote in it means that it was not enclosed
        // in double quotes there; single quotes keep it whole. New values have theirs escaped.
        const QChar quote =
            attribute.raw.contains(QLatin1Char('"')) ? QLatin1Char('\'') : QLatin1Char('"');
        m_out += QLatin1Char('=') + quote + attribute.raw + quote;
    }
    // The style was put together from decoded values, so it is escaped once more here.
    if (!style.isEmpty())
        m_out += QLatin1String(" style=\"") + escapedAttribute(style.toString()) + QLatin1Char('"');
    m_out += QLatin1Char('>');
    if (!isVoid(tag))
        m_stack << context;
}

void Writer::writeEndTag(const HtmlToken& token)
{
    // Closes the innermost open element of this name along with those left open inside it: with
    // table, tr, td and p open, the end of td leaves table and tr. Without a match the stack stays
    // as it is. The body's entry has no tag name and so stays at the bottom.
    for (qsizetype i = m_stack.size() - 1; i >= 0; --i) {
        if (m_stack[i].tag == token.name) {
            m_stack.resize(i);
            break;
        }
    }
    m_out += QLatin1String("</") + token.name + QLatin1Char('>');
}

QString Writer::head() const
{
    QString head = QStringLiteral("<!DOCTYPE html>\n<html") + m_htmlAttributes +
                   QStringLiteral(">\n<head>\n<meta charset=\"utf-8\">\n"
                                  "<meta name=\"viewport\" content=\"width=device-width, "
                                  "initial-scale=1\">\n"
                                  "<meta name=\"color-scheme\" content=\"light dark\">\n"
                                  "<meta name=\"supported-color-schemes\" content=\"light "
                                  "dark\">\n");
    // Items and title are source text and go back unescaped; escaping them again would spoil the
    // references they hold.
    for (const QString& item : m_headItems)
        head += item + QLatin1Char('\n');
    if (!m_title.trimmed().isEmpty())
        head += QLatin1String("<title>") + m_title + QLatin1String("</title>\n");
    // What the style sheet object keeps as rules is written as a sheet of its own, beside the
    // inline styles.
    if (!m_sheet.keptRules().isEmpty())
        head += QLatin1String("<style>\n") + m_sheet.keptRules() + QLatin1String("\n</style>\n");
    return head + QLatin1String("</head>\n");
}

// The body's own look moves onto the container, whose cell the content inherits from.
void Writer::writeBodyOpen()
{
    Context base;
    CssDeclarations body = m_bodyStyle;
    body.removeStartingWith(QStringLiteral("-qt-"));
    if (m_hasContainer) {
        // Written for mail already: the body keeps its own look, in the same forms.
        base.family = MailTypography::fontStack(
            body.has("font-family") ? body.value("font-family") : MailTypography::DefaultFamily);
        base.size = m_bodyPixels;
        mapFonts(body, base);
        m_out += QLatin1String("<body");
        if (!body.isEmpty())
            m_out +=
                QLatin1String(" style=\"") + escapedAttribute(body.toString()) + QLatin1Char('"');
        m_out += QLatin1String(">\n");
        // Pushed in both branches: the elements that follow inherit the body's family and size
        // from this entry.
        m_stack << base;
        return;
    }
    body.set("font-family",
             MailTypography::fontStack(body.has("font-family") ? body.value("font-family")
                                                               : MailTypography::DefaultFamily));
    body.set("font-size", px(m_bodyPixels));
    base.family = body.value("font-family");
    base.size = m_bodyPixels;
    QString background = body.value("background-color");
    // The older bgcolor attribute counts when the style names no colour.
    if (background.isEmpty() && m_bodyTag >= 0) {
        if (const HtmlAttribute* colour = m_tokens[m_bodyTag].attribute(u"bgcolor"))
            background = colour->value;
    }
    // The colour goes on the body and on the full-width outer table, so it still shows where a
    // mail program drops the body tag.
    const QString backgroundStyle =
        background.isEmpty() ? QString() : QLatin1String(";background-color:") + background;
    CssDeclarations content;
    content.set("padding", QStringLiteral("16px"));
    content.set("font-family", base.family);
    content.set("font-size", px(m_bodyPixels));
    content.set("line-height", QStringLiteral("1.5"));
    // Copied to the container's cell when they differ from the plain look; a weight of 400 or a
    // "normal" value says nothing new.
    for (const char* property : {"color", "font-weight", "font-style"}) {
        const QString value = body.value(property);
        if (!value.isEmpty() && value != QLatin1String("400") && value != QLatin1String("normal"))
            content.set(property, value);
    }
    content.set("text-align", QStringLiteral("left"));
    // Programs that read mso conditional comments get a table of fixed width around the container,
    // others a width of 100% held by max-width. writeBodyClose() must close these tables in the
    // reverse order, so both methods have to change together.
    m_out += QLatin1String("<body style=\"margin:0;padding:0;-webkit-text-size-adjust:100%") +
             escapedAttribute(backgroundStyle) +
             QLatin1String("\">\n<table role=\"presentation\" width=\"100%\" cellspacing=\"0\" "
                           "cellpadding=\"0\" border=\"0\" "
                           "style=\"width:100%;border-collapse:collapse") +
             escapedAttribute(backgroundStyle) +
             QLatin1String("\"><tr><td align=\"center\" style=\"padding:0\">\n"
                           "<!--[if mso]><table role=\"presentation\" width=\"") +
             QString::number(EmailHtmlWriter::ContainerWidth) +
             QLatin1String("\" cellspacing=\"0\" cellpadding=\"0\" border=\"0\"><tr><td>"
                           "<![endif]-->\n<table role=\"presentation\" class=\"") +
             ContainerClass +
             QLatin1String("\" width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" border=\"0\" "
                           "style=\"width:100%;max-width:") +
             QString::number(EmailHtmlWriter::ContainerWidth) +
             QLatin1String("px;border-collapse:collapse;margin:0 auto\"><tr><td style=\"") +
             escapedAttribute(content.toString()) + QLatin1String("\">\n");
    m_stack << base;
}

void Writer::writeBodyClose()
{
    // Trims the end so that the closing tags follow on a line of their own, however much white
    // space the source had there.
    while (!m_out.isEmpty() && m_out.back().isSpace())
        m_out.chop(1);
    if (!m_hasContainer)
        m_out += QLatin1String("\n</td></tr></table>\n<!--[if mso]></td></tr></table>"
                               "<![endif]-->\n</td></tr></table>");
    m_out += QLatin1String("\n</body>\n</html>\n");
}

QString Writer::write()
{
    // Must come first: head() and writeBodyOpen() write what it has gathered.
    readDocument();
    m_out = head();
    writeBodyOpen();
    bool inHead = false;
    bool started = false;
    for (qsizetype i = 0; i < m_tokens.size(); ++i) {
        const HtmlToken& token = m_tokens[i];
        const QString& tag = token.name;
        if (tag == QLatin1String("head")) {
            inHead = token.kind == Kind::StartTag;
            continue;
        }
        // The document's frame, head and style sheet are written above.
        if (tag == QLatin1String("html") || tag == QLatin1String("body") ||
            tag == QLatin1String("meta") || tag == QLatin1String("link") ||
            tag == QLatin1String("base") || inHead)
            continue;
        if (token.kind == Kind::StartTag &&
            (tag == QLatin1String("style") || tag == QLatin1String("title"))) {
            // Jumps to the end tag, which the loop's step then passes. Without an end tag this is
            // the end of the tokens, and the loop stops.
            i = endOf(i);
            continue;
        }
        if (token.kind == Kind::Comment) {
            // The doctype and processing instructions arrive as comments. They are dropped, as
            // head() writes a doctype of its own; other comments in the body are kept.
            if (!raw(token).startsWith(QLatin1String("<!doctype"), Qt::CaseInsensitive) &&
                !raw(token).startsWith(QLatin1String("<?")))
                m_out += raw(token);
        } else if (token.kind == Kind::Text) {
            // The white space between the editor's head and body, before any content.
            if (!started && raw(token).trimmed().isEmpty())
                continue;
            // Text is copied undecoded, so character references come out as they were written.
            m_out += raw(token);
            started = true;
        } else if (token.kind == Kind::StartTag) {
            writeStartTag(i);
            started = true;
        } else {
            writeEndTag(token);
        }
    }
    writeBodyClose();
    return m_out;
}

} // namespace

// Each call uses a Writer of its own, so nothing carries over from one message to the next.
QString EmailHtmlWriter::write(const QString& html, const QList<MessagePictures::Picture>& pictures)
{
    return Writer(html, pictures).write();
}

} // namespace corvane
