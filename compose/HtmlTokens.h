#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace corvane {

/// One attribute of a start tag: the name in lower case, the value with its character
/// references decoded, and where the raw value stands in the source (without its quotes), so
/// that a caller can replace it.
struct HtmlAttribute
{
    QString name;
    QString value;
    qsizetype valueStart = -1; // -1 when the attribute has no value
    qsizetype valueLength = 0;
};

/// One piece of an HTML text: text between tags (raw, references not decoded), a start or end
/// tag, or a comment/declaration.
struct HtmlToken
{
    enum class Kind { Text, StartTag, EndTag, Comment };
    Kind kind = Kind::Text;
    QString name; // tag name in lower case
    QList<HtmlAttribute> attributes;
    qsizetype start = 0;
    qsizetype length = 0;

    /// The first attribute of that (lower-case) name, or nullptr.
    const HtmlAttribute* attribute(QStringView name) const;
};

/// A forgiving reader of the HTML that mail messages hold (as written by the message editor
/// or by hand): never fails; a '<' that starts no tag is text; the content of script and
/// style elements is one text token. The text must outlive the tokenizer.
class HtmlTokenizer
{
public:
    explicit HtmlTokenizer(const QString& html)
        : m_html(html)
    {
    }

    /// The next token; false at the end of the text.
    bool next(HtmlToken& token);

private:
    void readTag(HtmlToken& token, bool end);
    void readAttributes(HtmlToken& token);
    qsizetype skipSpace(qsizetype at) const;

    const QString& m_html;
    qsizetype m_position = 0;
    QString m_rawTextEnd; // "</script" or "</style" after such a start tag
};

namespace HtmlText {

/// Where a reference stands: old names without ';' are read differently in attribute values.
enum class ReferenceIn { Text, Attribute };

/// Text with the character references decoded as a browser decodes them: every named reference
/// of HTML ("&amp;", "&egrave;", "&NotEqualTilde;", the old names without ';' such as
/// "&eacute"), decimal and hexadecimal ones ("&#233;", "&#xE9;"; code points that cannot be
/// characters give U+FFFD). An unknown reference stays as written.
QString decodeReferences(QStringView text, ReferenceIn place = ReferenceIn::Text);

} // namespace HtmlText
} // namespace corvane
