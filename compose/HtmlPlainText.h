#pragma once

#include <QString>

namespace corvane {

/// The plain-text alternative of an HTML message, as a reader without HTML should see it:
/// paragraphs and line breaks kept (a paragraph with margins is set off by a blank line, the
/// editor's margin-less paragraphs by a line break), headings on lines of their own (first and
/// second level underlined), bullet lists with "- " and numbered lists with "1. ", nested
/// lists indented, links as "text <url>" (the bare text when it is the address itself), table
/// rows one per line with the cells joined by " | ", images by their alt text, a rule as a
/// line of dashes; the head, scripts and styles left out. Lines end with LF; the text ends
/// with one LF (or is empty).
namespace HtmlPlainText {

QString fromHtml(const QString& html);

} // namespace HtmlPlainText
} // namespace corvane
