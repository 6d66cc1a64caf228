#pragma once

#include <QByteArray>
#include <QString>

namespace corvane {

/// Message files on disk: which format a file name stands for, reading and writing a file
/// from a byte offset on, and the header of a mail template. No widgets; the rich text
/// control turns documents into bytes and back.
namespace modTextFormats {

/// Format codes of message files, as the rich text control takes them.
enum FormatCode : short {
    PlainText = 1,
    OwnFormat = 3,
    Html = 4,
    Rtf = 5,
    Doc = 9,
    Xml = 10,
    Css = 11,
    Pdf = 12,
};

/// The format code a file name stands for, decided by its ending regardless of letter case,
/// in this order: TXM 3, RTF 5, HTM or HTML 4, DOC 9, XML 10, CSS 11, PDF 12, anything else
/// (no ending included) 1.
short GetTextFormat(const QString& path);

/// The first bytes of a mail template: the 32-bit integer 23456 (little-endian), the
/// database path one byte per character, then CR LF. The document follows right after.
QByteArray templateHeader(const QString& dbPath);

/// Creates (or replaces) path holding only the template header for the program's database
/// path, and returns the header's length, the offset at which the document is to be saved.
/// Throws Error when the file cannot be written.
qint64 writeTemplateHeader(const QString& path);

/// The bytes of a file from offset on. Throws Error 53 when the file does not exist and 75
/// when it cannot be read.
QByteArray readFrom(const QString& path, qint64 offset = 0);

/// Writes data into path from offset on: the file's first offset bytes stay as they were,
/// whatever followed them is replaced. The file is replaced as a whole only once everything
/// is written, so a failure leaves the old file intact. Throws Error 75 when the file cannot
/// be written, or when offset lies beyond the end of the present file.
void writeFrom(const QString& path, qint64 offset, const QByteArray& data);

} // namespace modTextFormats
} // namespace corvane
