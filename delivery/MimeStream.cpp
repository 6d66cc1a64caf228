/*
 * Turns a mail message into the exact bytes to send, without holding encoded attachments in
 * memory. open() lays the message out as a list of pieces, each either ready text or an open file,
 * and adds up the total size as it goes. read() then copies from a pending buffer, which
 * fillPending() refills from the current piece, encoding files chunk by chunk. An error code set
 * by either step stays until the next open(), and read() answers -1 while it stands.
 */
#include "delivery/MimeStream.h"

#include "core/TextEncoding.h"
#include "delivery/MimeEncoding.h"
#include "delivery/MimeMessage.h"
#include "delivery/SmtpResult.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace corvane {
namespace {

// 57 bytes encode to exactly 76 characters, so each full chunk gives 1024 whole lines. Only a
// file's last chunk can end in a short or padded line, which keeps the joined chunks equal to one
// encoding of the whole file.
constexpr qint64 ChunkBytes = 57 * 1024; // a whole number of 76-column base64 lines

// An empty result can also be a valid empty body, so the caller must go by ok.
QByteArray bodyBytes(const MimeMessage& message, bool& ok)
{
    ok = true;
    QString text = message.bodyText();
    if (message.hasBodyFile()) {
        QFile file(message.bodyPath());
        if (!file.open(QIODevice::ReadOnly)) {
            ok = false;
            return {};
        }
        const QByteArray bytes = file.readAll();
        // readAll() returns what it got before a failure, so without this check a truncated body
        // would go out.
        if (file.error() != QFileDevice::NoError) {
            ok = false;
            return {};
        }
        text = TextEncoding::decodeFileText(bytes);
    }
    return MimeEncoding::quotedPrintable(text.toUtf8(), message.lineLength());
}

// Ends without the blank line that closes a header; open() adds it, whereas attachmentHeader()
// brings its own.
QByteArray bodyPartHeader(const MimeMessage& message)
{
    const QByteArray type =
        message.bodyFormat() == MimeMessage::BodyFormat::Html ? "text/html" : "text/plain";
    return "Content-Type: " + type +
           "; charset=UTF-8\r\n"
           "Content-Transfer-Encoding: quoted-printable\r\n";
}

// The space after each inner CR LF marks a folded line, so the parameter still belongs to the
// field above it.
QByteArray attachmentHeader(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    return "Content-Type: " + MimeEncoding::contentTypeFor(name) + ";\r\n " +
           MimeEncoding::nameParameter(name) +
           "\r\n"
           "Content-Disposition: attachment;\r\n " +
           MimeEncoding::filenameParameter(name) + "\r\nContent-Transfer-Encoding: base64\r\n\r\n";
}

} // namespace

MimeStream::MimeStream() = default;
MimeStream::~MimeStream() = default;

int MimeStream::open(const MimeMessage& message)
{
    m_pieces.clear();
    m_current = 0;
    m_pending.clear();
    m_pendingOffset = 0;
    m_position = 0;
    m_size = 0;
    m_error = 0;

    bool ok = false;
    const QByteArray body = bodyBytes(message, ok);
    if (!ok)
        return m_error = SmtpResult::BodyReadError;

    const QByteArray boundary = message.boundaryForCopy();
    const bool multipart = !message.attachments().isEmpty();
    QByteArray text =
        message.headerBlock(boundary, message.dateForCopy(), message.messageIdForCopy());
    // Without attachments the body's type lines join the message's own header block, and the whole
    // message is one text piece.
    if (!multipart) {
        text += bodyPartHeader(message) + "\r\n" + body;
        m_pieces.push_back({text, nullptr, 0, 0});
        m_size = text.size();
        return 0;
    }

    // The CR LF before a boundary belongs to the boundary, so one more keeps the body's last
    // line break.
    text += "\r\nThis is a multi-part message in MIME format.\r\n--" + boundary + "\r\n" +
            bodyPartHeader(message) + "\r\n" + body + "\r\n";
    // Opening every attachment here makes an unreadable one fail before read() hands out a single
    // byte.
    for (const QString& path : message.attachments()) {
        auto file = std::make_unique<QFile>(path);
        if (QFileInfo(path).isDir() || !file->open(QIODevice::ReadOnly)) {
            m_pieces.clear();
            return m_error = SmtpResult::AttachmentReadError;
        }
        text += "--" + boundary + "\r\n" + attachmentHeader(path);
        m_size += text.size();
        m_pieces.push_back({text, nullptr, 0, 0});
        text.clear();
        // The size is fixed now and read() must deliver just that much. A file of 100 bytes counts
        // as 140: lines of 76 and 60 characters, each with CR LF.
        const qint64 fileSize = file->size();
        m_size += MimeEncoding::base64LinesSize(fileSize);
        m_pieces.push_back({QByteArray(), std::move(file), fileSize, 0});
    }
    text += "--" + boundary + "--\r\n";
    m_size += text.size();
    m_pieces.push_back({text, nullptr, 0, 0});
    return 0;
}

// True with m_pending still empty means the message has ended; false means an attachment failed.
bool MimeStream::fillPending()
{
    m_pending.clear();
    m_pendingOffset = 0;
    while (m_pending.isEmpty() && m_current < m_pieces.size()) {
        Piece& piece = m_pieces[m_current];
        if (!piece.file) {
            m_pending = piece.text;
            ++m_current;
            continue;
        }
        // A file of 100000 bytes is read as 58368, then 41632, then 0, which closes it. Bytes
        // appended since open() are not sent.
        const qint64 wanted = std::min(ChunkBytes, piece.fileSize - piece.fileRead);
        if (wanted <= 0) {
            piece.file.reset();
            ++m_current;
            continue;
        }
        const QByteArray chunk = piece.file->read(wanted);
        // m_size already counts these bytes, so a short read cannot be passed over.
        if (chunk.size() != wanted) { // shrunk or unreadable while it was being sent
            m_error = SmtpResult::AttachmentReadError;
            return false;
        }
        piece.fileRead += wanted;
        m_pending = MimeEncoding::base64Lines(chunk);
    }
    return true;
}

// Returns fewer than max bytes only at the end of the message, then 0. If a refill fails part way,
// the call answers -1 and m_position stays as it was.
qint64 MimeStream::read(char* data, qint64 max)
{
    if (m_error != 0)
        return -1;
    qint64 copied = 0;
    while (copied < max) {
        if (m_pendingOffset >= m_pending.size()) {
            if (!fillPending())
                return -1;
            if (m_pending.isEmpty())
                break;
        }
        const qint64 count = std::min<qint64>(max - copied, m_pending.size() - m_pendingOffset);
        std::memcpy(data + copied, m_pending.constData() + m_pendingOffset, size_t(count));
        m_pendingOffset += count;
        copied += count;
    }
    m_position += copied;
    return copied;
}

} // namespace corvane
