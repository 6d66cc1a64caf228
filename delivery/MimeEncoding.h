#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace corvane {

/// The encodings a mail message needs (RFC 2045, 2047, 5322), as pure functions.
namespace MimeEncoding {

/// UTF-8 text as quoted-printable: every line break of the text (CR LF, LF or CR) becomes a
/// CR LF hard break, lines are at most lineLength (≤ 76) characters with soft breaks, and
/// "=", bytes outside printable ASCII and white space before a line end are encoded. The
/// result ends with CR LF.
QByteArray quotedPrintable(const QByteArray& utf8, int lineLength = 76);

/// Bytes as base64 in lines of 76 characters, each ending with CR LF.
QByteArray base64Lines(const QByteArray& data);

/// Bytes of base64Lines for an input of size bytes.
qint64 base64LinesSize(qint64 size);

/// A header value made safe: CR, LF, tabs and other control characters become spaces, so no
/// value can start a header line of its own.
QString cleanValue(const QString& value);

/// One complete unstructured header field ("Subject: …" + CR LF): plain text when the value
/// is printable ASCII, else RFC 2047 encoded words (UTF-8, base64); folded at 76 columns.
QByteArray unstructuredField(const QByteArray& name, const QString& value);

/// One complete address field ("To: …" + CR LF): `"Name" <address>`, with the name as encoded
/// words when it is not ASCII, or the bare address when the name is empty.
QByteArray addressField(const QByteArray& name, const QString& displayName, const QString& address);

/// The date as RFC 5322 writes it ("Tue, 03 Feb 2026 14:05:09 +0100").
QByteArray dateValue(const QDateTime& when);

/// The content type for an attachment, chosen by the file name's ending (letter case
/// ignored); "application/octet-stream" for endings not known.
QByteArray contentTypeFor(const QString& fileName);

/// Parameters naming an attachment: `name="…"` for the content type and `filename="…"` (or
/// the RFC 2231 form for names that are not ASCII) for the disposition.
QByteArray nameParameter(const QString& fileName);
QByteArray filenameParameter(const QString& fileName);

} // namespace MimeEncoding
} // namespace corvane
