#include "messages/HtmlMessageFile.h"

#include <QRegularExpression>

namespace corvane::HtmlMessageFile {
namespace {

// The editor marks an empty paragraph with this property; a browser needs the <br /> instead.
const QString EmptyParagraph = QStringLiteral("-qt-paragraph-type:empty;");

} // namespace

QString forFile(const QString& editorHtml)
{
    static const QRegularExpression doctype(QStringLiteral("^\\s*<!DOCTYPE[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression marker(QStringLiteral("<meta name=\"qrichtext\"[^>]*>"));
    // Inside style attributes only: a property starts after the quote, a blank or a semicolon.
    static const QRegularExpression editorProperty(
        QStringLiteral("(?<=[\"; ])\\s*-qt-[a-z-]+\\s*:[^;\"]*;?"));
    static const QRegularExpression emptyStyle(QStringLiteral(" style=\"\\s*\""));

    QString html = editorHtml;
    html.replace(doctype, QStringLiteral("<!DOCTYPE html>"));
    html.remove(marker);
    html.remove(editorProperty);
    html.remove(emptyStyle);
    if (!html.contains(QStringLiteral("<meta charset="), Qt::CaseInsensitive))
        html.replace(QStringLiteral("<head>"), QStringLiteral("<head><meta charset=\"utf-8\" />"));
    return html;
}

QString forEditor(const QString& fileHtml)
{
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
