#pragma once

#include "compose/MimeReadError.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class QFile;

namespace corvane {

class MimeMessage;
struct MimeSegment;

/// The bytes of one MimeMessage, produced piece by piece so that large attachments are
/// encoded while they are sent and never held whole in memory. The size is known once open()
/// has read the body and opened the attachments. A signed copy's files are read once more
/// ahead of sending for the DKIM body hash, in the same pieces, so memory stays flat.
class MimeStream
{
public:
    MimeStream();
    ~MimeStream();
    MimeStream(const MimeStream&) = delete;
    MimeStream& operator=(const MimeStream&) = delete;

    /// Reads and encodes the body, opens every attachment and picture, and signs the copy when
    /// it has a signer. Returns MimeReadError::None, Body or Attachment.
    int open(const MimeMessage& message);

    /// Total bytes of the message.
    qint64 size() const { return m_size; }
    /// Bytes handed out so far.
    qint64 position() const { return m_position; }

    /// Copies up to max bytes to data; returns the count, 0 at the end, or -1 when an
    /// attachment could not be read completely (error() then gives MimeReadError::Attachment).
    qint64 read(char* data, qint64 max);
    int error() const { return m_error; }

private:
    struct Piece
    {
        QByteArray text;             // literal bytes, or
        std::unique_ptr<QFile> file; // an attachment encoded in base64 lines
        qint64 fileSize = 0;
        qint64 fileRead = 0;
    };

    bool fillPending();
    int addPieces(std::vector<MimeSegment>& segments);
    int hashBody(QByteArray& digest);

    std::vector<Piece> m_pieces;
    std::size_t m_current = 0;
    QByteArray m_pending;
    qsizetype m_pendingOffset = 0;
    qint64 m_size = 0;
    qint64 m_position = 0;
    int m_error = 0;
};

} // namespace corvane
