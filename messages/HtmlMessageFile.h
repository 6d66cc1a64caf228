#pragma once

#include <QString>

namespace corvane {

/// HTML message files as the HTML editor writes and reads them. The editor's document HTML
/// carries markings only the editor understands (the "qrichtext" marker, "-qt-" style
/// properties); the file holds plain HTML that a browser shows as the editor did. Typed text
/// keeps its character references, so a merge token stands in the file as
/// "&lt;&lt;Name&gt;&gt;".
namespace HtmlMessageFile {

/// The editor's document HTML as the file holds it: a complete UTF-8 document with an HTML5
/// document type and a charset declaration, without the editor's own markings.
QString forFile(const QString& editorHtml);

/// The HTML of a file prepared for the editor: a paragraph that holds nothing but a line
/// break is an empty paragraph (as a browser shows it), not a paragraph holding a line break.
QString forEditor(const QString& fileHtml);

} // namespace HtmlMessageFile
} // namespace corvane
