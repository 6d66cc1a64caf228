#pragma once

#include <QString>
#include <QStringView>

namespace corvane {

/// Text from outside the program (DNS records, server replies, request paths, addresses) made
/// safe to print on a terminal or write as one log line: every control character (C0, DEL,
/// C1) and the Unicode line and paragraph separators become a visible escape (`\n`, `\r`,
/// `\t`, `\x1b`, `\u0085`, `\u2028`), so such text can neither end a line, forge another one
/// nor send escape codes to a terminal. Everything else, backslashes included, stays as it is.
QString escapeControls(QStringView text);

/// The same for UTF-8 bytes; a byte that is not part of valid UTF-8 is shown as `\xHH` too.
QByteArray escapeControls(const QByteArray& utf8);

} // namespace corvane
