/*
 * Converts message HTML between the form the rich text editor uses and the form stored in a file.
 * On the way out the editor's own properties and marker are removed; on the way in the one
 * property that marks an empty paragraph is put back. Both directions build a new string by
 * copying the text between matches and rewriting the matches.
 */
#include "messages/HtmlMessageFile.h"

#include <QRegularExpression>

namespace corvane::HtmlMessageFile {
namespace {

// The editor marks an empty paragraph with this property; a browser needs the <br /> instead.
const QString EmptyParagraph = QStringLiteral("-qt-paragraph-type:empty;");

// The style attributes without their "-qt-" properties (an attribute left empty goes). Text
// outside tags is left alone: typed text stands there with its "<" escaped, so a tag's
// attribute is never typed text.
QString withoutEditorProperties(const QString& html)
{
    static const QRegularExpression style(QStringLiteral(" style=\"([^\"]*)\""));
    // From "-qt-block-indent:0; margin:0px;" only " margin:0px;" is left. The final semicolon is
    // optional, so a last property without one is removed too.
    static const QRegularExpression property(QStringLiteral("\\s*-qt-[a-z-]+\\s*:[^;]*;?"));
    QString clean;
    qsizetype copied = 0;
    for (auto it = style.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        clean += QStringView(html).mid(copied, match.capturedStart() - copied);
        QString properties = match.captured(1);
        properties.remove(property);
        if (!properties.trimmed().isEmpty())
            clean += QStringLiteral(" style=\"") + properties + QLatin1Char('"');
        copied = match.capturedEnd();
    }
    // The text after the last match, or the whole input when nothing matched.
    clean += QStringView(html).mid(copied);
    return clean;
}

} // namespace

QString forFile(const QString& editorHtml)
{
    static const QRegularExpression doctype(QStringLiteral("^\\s*<!DOCTYPE[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression marker(QStringLiteral("<meta name=\"qrichtext\"[^>]*>"));
    QString html = editorHtml;
    html.replace(doctype, QStringLiteral("<!DOCTYPE html>"));
    html.remove(marker);
    html = withoutEditorProperties(html);
    // A charset already declared is kept and not doubled. Otherwise the declaration goes right
    // after the opening head tag; without such a tag the text stays as it is.
    if (!html.contains(QStringLiteral("<meta charset="), Qt::CaseInsensitive))
        html.replace(QStringLiteral("<head>"), QStringLiteral("<head><meta charset=\"utf-8\" />"));
    return html;
}

QString forEditor(const QString& fileHtml)
{
    // Matches a paragraph holding nothing but one line break and white space. A paragraph with
    // other content keeps its form.
    static const QRegularExpression lineBreakOnly(
        QStringLiteral("<p(\\s[^>]*)?>\\s*<br\\s*/?>\\s*</p>"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression styleAttribute(QStringLiteral("style=\"([^\"]*)\""));

    QString html;
    qsizetype copied = 0;
    for (auto it = lineBreakOnly.globalMatch(fileHtml); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        html += QStringView(fileHtml).mid(copied, match.capturedStart() - copied);
        QString attributes = match.captured(1);
        // An existing style is extended, because a second style attribute would not count:
        // "margin:0" becomes "-qt-paragraph-type:empty; margin:0". Without one, a new attribute is
        // added after the others.
        if (styleAttribute.match(attributes).hasMatch())
            attributes.replace(styleAttribute, QStringLiteral("style=\"") + EmptyParagraph +
                                                   QStringLiteral(" \\1\""));
        else
            attributes += QStringLiteral(" style=\"") + EmptyParagraph + QStringLiteral("\"");
        html += QStringLiteral("<p") + attributes + QStringLiteral("><br /></p>");
        copied = match.capturedEnd();
    }
    html += QStringView(fileHtml).mid(copied);
    return html;
}

} // namespace corvane::HtmlMessageFile
