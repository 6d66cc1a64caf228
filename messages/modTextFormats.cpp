/*
 * Maps file names to format codes and reads or replaces message files from a byte offset on. The
 * offset lets a template's header and its document share one file: writeTemplateHeader() returns
 * the header's length, and passing that to writeFrom() or readFrom() leaves the header alone.
 * Failures are thrown as Error.
 */
#include "messages/modTextFormats.h"

#include "core/Error.h"
#include "datastore/Connections_DB.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <array>

namespace corvane::modTextFormats {
namespace {

constexpr qint32 TemplateMark = 23456;

Error accessError(const QString& path, const QString& why)
{
    return Error(ErrorCode::PathAccess,
                 QStringLiteral("Path/File access error: %1 (%2)").arg(path, why));
}

} // namespace

// Compares only the last letters of the path, without the dot. "page.html" ends in "TML", not
// "HTM", hence its own row; "a.docx" ends in "OCX" and falls through to PlainText.
short GetTextFormat(const QString& path)
{
    struct Rule
    {
        QLatin1String ending;
        short code;
    };
    // Checked in this order; the first match wins. "HTML" is the one four-letter ending.
    static const std::array<Rule, 8> rules{{{QLatin1String("TXM"), OwnFormat},
                                            {QLatin1String("RTF"), Rtf},
                                            {QLatin1String("HTM"), Html},
                                            {QLatin1String("HTML"), Html},
                                            {QLatin1String("DOC"), Doc},
                                            {QLatin1String("XML"), Xml},
                                            {QLatin1String("CSS"), Css},
                                            {QLatin1String("PDF"), Pdf}}};
    for (const Rule& rule : rules) {
        if (path.right(rule.ending.size()).toUpper() == rule.ending)
            return rule.code;
    }
    return PlainText;
}

QByteArray templateHeader(const QString& dbPath)
{
    QByteArray header(4, '\0');
    // Fixes the byte order whatever the machine: 23456 is 0x5BA0, stored as A0 5B 00 00. A
    // 10-character path then makes a header of 4 + 10 + 2 = 16 bytes.
    qToLittleEndian<qint32>(TemplateMark, header.data());
    // One byte per character, as the template layout has always stored the path.
    header += dbPath.toLatin1();
    header += "\r\n";
    return header;
}

qint64 writeTemplateHeader(const QString& path)
{
    const QByteArray header = templateHeader(Connections_DB::gDbPath());
    QSaveFile file(path);
    // QSaveFile writes to a temporary file until commit(), so a throw here leaves an existing file
    // as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(header) != header.size() || !file.commit())
        throw accessError(path, file.errorString());
    return header.size();
}

QByteArray readFrom(const QString& path, qint64 offset)
{
    QFile file(path);
    // A folder counts as not found too, which keeps that error apart from a file that exists but
    // cannot be opened.
    if (!QFileInfo(path).isFile())
        throw Error(ErrorCode::FileNotFound, QStringLiteral("File not found: %1").arg(path));
    if (!file.open(QIODevice::ReadOnly) || (offset > 0 && !file.seek(offset)))
        throw accessError(path, file.errorString());
    return file.readAll();
}

void writeFrom(const QString& path, qint64 offset, const QByteArray& data)
{
    QByteArray kept;
    if (offset > 0) {
        QFile old(path);
        if (!old.open(QIODevice::ReadOnly))
            throw accessError(path, old.errorString());
        kept = old.read(offset);
        // With fewer bytes than offset, the new data would land too early in the file. With offset
        // 16, a 1000-byte file given 200 bytes of data ends up 216 long.
        if (kept.size() != offset)
            throw accessError(path, QStringLiteral("the file is shorter than the offset"));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(kept) != kept.size() ||
        file.write(data) != data.size() || !file.commit())
        throw accessError(path, file.errorString());
}

} // namespace corvane::modTextFormats
