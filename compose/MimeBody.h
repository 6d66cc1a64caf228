#pragma once

#include "compose/MessagePictures.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace corvane {

/// One piece of a message's bytes: literal text, or a file sent as base64 lines.
struct MimeSegment
{
    QByteArray text;
    QString file; // a file piece when not empty
    bool isFile() const { return !file.isEmpty(); }
};

/// A MIME entity laid out for sending: its own header fields (each ending with CR LF, without
/// the blank line that ends them) and its content.
struct MimeEntity
{
    QByteArray header;
    std::vector<MimeSegment> content;
    bool quotedText = false; // ends with a text line whose CR LF must stay before a boundary
};

/// The body of one copy as the MIME tree that mail readers expect: the text alone; or, for
/// HTML, multipart/alternative of a text/plain part made from the HTML and the HTML part; the
/// pictures the HTML refers to by cid: beside it in multipart/related; the attachments after
/// it in multipart/mixed (mixed ⊃ related ⊃ alternative).
namespace MimeBody {

struct Content
{
    QString text; // the body: plain text, or the HTML with its pictures referred to by cid:
    bool html = false;
    bool textAlternative = true; // HTML only: add the text/plain alternative
    QList<MessagePictures::Picture> pictures;
    QStringList attachments;
    int lineLength = 76;
    QByteArray boundary; // the outermost multipart's; inner ones are derived from it
};

MimeEntity layout(const Content& content);

} // namespace MimeBody
} // namespace corvane
