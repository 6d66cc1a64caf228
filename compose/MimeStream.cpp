#include "compose/MimeStream.h"

#include "compose/DkimCanonicalization.h"
#include "compose/DkimSigner.h"
#include "compose/MessagePictures.h"
#include "compose/MimeBody.h"
#include "compose/MimeEncoding.h"
#include "compose/MimeMessage.h"
#include "core/TextEncoding.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace corvane {
namespace {

constexpr qint64 ChunkBytes = 57 * 1024; // a whole number of 76-column base64 lines

QString bodyText(const MimeMessage& message, bool& ok)
{
    ok = true;
    if (!message.hasBodyFile())
        return message.bodyText();
    QFile file(message.bodyPath());
    if (!file.open(QIODevice::ReadOnly)) {
        ok = false;
        return {};
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        ok = false;
        return {};
    }
    return TextEncoding::decodeFileText(bytes);
}

// The part of Content-IDs that makes a copy's pictures its own: the boundary's random text
// and the domain of the message's id.
QByteArray contentIdSuffix(const QByteArray& boundary, const QString& messageId)
{
    QByteArray unique = boundary.startsWith("=_") ? boundary.mid(2) : boundary;
    unique.replace('=', "");
    QByteArray domain = messageId.section(QLatin1Char('@'), 1).toUtf8();
    if (domain.isEmpty())
        domain = "corvane.localhost";
    return unique + '@' + domain;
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
    m_error = MimeReadError::None;

    bool ok = false;
    MimeBody::Content content;
    content.text = bodyText(message, ok);
    if (!ok)
        return m_error = MimeReadError::Body;
    const QByteArray boundary = message.boundaryForCopy();
    const QString messageId = message.messageIdForCopy();
    content.html = message.bodyFormat() == MimeMessage::BodyFormat::Html;
    content.textAlternative = message.textAlternative();
    content.attachments = message.attachments();
    content.lineLength = message.lineLength();
    content.boundary = boundary;
    if (content.html && message.pictures()) {
        content.pictures = *message.pictures();
    } else if (content.html) {
        MessagePictures::Embedded embedded = MessagePictures::embed(
            content.text, message.pictureFolder(), contentIdSuffix(boundary, messageId));
        content.text = std::move(embedded.html);
        content.pictures = std::move(embedded.pictures);
    }
    MimeEntity body = MimeBody::layout(content);
    if (const int code = addPieces(body.content)) {
        m_pieces.clear();
        return m_error = code;
    }

    const QDateTime date = message.dateForCopy();
    QByteArray header = message.headerBlock(date, messageId) + body.header;
    if (message.signer()) {
        QByteArray bodyHash;
        if (const int code = hashBody(bodyHash)) {
            m_pieces.clear();
            return m_error = code;
        }
        // Signed at the copy's Date, so that a copy's bytes depend only on the message.
        header.prepend(message.signer()->signatureField(header, bodyHash, date.toSecsSinceEpoch()));
    }
    header += "\r\n";
    m_size += header.size();
    m_pieces.insert(m_pieces.begin(), Piece{header, nullptr, 0, 0});
    return MimeReadError::None;
}

// The body's segments as pieces, files opened; adjoining text joined. Returns 0, or 11 when a
// file (attachment or picture) cannot be opened.
int MimeStream::addPieces(std::vector<MimeSegment>& segments)
{
    QByteArray text;
    auto endText = [&] {
        if (text.isEmpty())
            return;
        m_size += text.size();
        m_pieces.push_back({text, nullptr, 0, 0});
        text.clear();
    };
    for (MimeSegment& segment : segments) {
        if (!segment.isFile()) {
            text += segment.text;
            continue;
        }
        auto file = std::make_unique<QFile>(segment.file);
        if (QFileInfo(segment.file).isDir() || !file->open(QIODevice::ReadOnly))
            return MimeReadError::Attachment;
        endText();
        const qint64 fileSize = file->size();
        m_size += MimeEncoding::base64LinesSize(fileSize);
        m_pieces.push_back({QByteArray(), std::move(file), fileSize, 0});
    }
    endText();
    return MimeReadError::None;
}

// The relaxed body hash of the pieces, read once ahead of sending; files are rewound after.
int MimeStream::hashBody(QByteArray& digest)
{
    DkimCanonicalization::RelaxedBodyHash hash;
    for (Piece& piece : m_pieces) {
        if (!piece.file) {
            hash.add(piece.text);
            continue;
        }
        for (qint64 done = 0; done < piece.fileSize;) {
            const qint64 wanted = std::min(ChunkBytes, piece.fileSize - done);
            const QByteArray chunk = piece.file->read(wanted);
            if (chunk.size() != wanted)
                return MimeReadError::Attachment;
            hash.add(MimeEncoding::base64Lines(chunk));
            done += wanted;
        }
        if (!piece.file->seek(0))
            return MimeReadError::Attachment;
    }
    digest = hash.finish();
    return MimeReadError::None;
}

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
        const qint64 wanted = std::min(ChunkBytes, piece.fileSize - piece.fileRead);
        if (wanted <= 0) {
            piece.file.reset();
            ++m_current;
            continue;
        }
        const QByteArray chunk = piece.file->read(wanted);
        if (chunk.size() != wanted) { // shrunk or unreadable while it was being sent
            m_error = MimeReadError::Attachment;
            return false;
        }
        piece.fileRead += wanted;
        m_pending = MimeEncoding::base64Lines(chunk);
    }
    return true;
}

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
    // A piece never ends between the CR and the LF of a line break (unless it is one byte):
    // libcurl looks for line breaks within each piece, and one cut in two at the end of the
    // message makes it add a line break of its own, which breaks the DKIM signature.
    if (copied > 1 && data[copied - 1] == '\r' && m_position + copied < m_size) {
        --copied;
        --m_pendingOffset; // the CR came from the pending text, which is still the same
    }
    m_position += copied;
    return copied;
}

} // namespace corvane
