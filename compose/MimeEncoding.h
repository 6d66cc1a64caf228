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

/// One complete header field, "Name: value" + CR LF, folded (RFC 5322, 2.2.3) at the white
/// space of the value: CR LF goes before a space that is there, so unfolding gives the value
/// back, and lines keep within 76 octets where the words allow. No line ever passes 998
/// octets: a word longer than that gets folds of its own every 998 octets (only a value that
/// is not valid anyway, such as an address of a thousand characters, has one). White space at
/// either end is dropped, and a run of it too long for a line becomes one space.
QByteArray foldedField(const QByteArray& name, const QByteArray& value);

/// One complete unstructured header field ("Subject: …" + CR LF), folded: plain text when the
/// value is printable ASCII whose words each fit on a line, else RFC 2047 encoded words
/// (UTF-8, base64, each at most 75 characters).
QByteArray unstructuredField(const QByteArray& name, const QString& value);

/// One complete address field ("To: …" + CR LF), folded: `"Name" <address>`, with the name as
/// encoded words when it is not ASCII or has a word too long for a line, or the bare address
/// when the name is empty.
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
