#include "compose/MimeBody.h"

#include "compose/EmailHtmlWriter.h"
#include "compose/HtmlPlainText.h"
#include "compose/MimeEncoding.h"

#include <QFileInfo>

namespace corvane::MimeBody {
namespace {

MimeEntity textPart(const QByteArray& subtype, const QString& text, int lineLength)
{
    MimeEntity entity;
    entity.header = "Content-Type: text/" + subtype +
                    "; charset=UTF-8\r\n"
                    "Content-Transfer-Encoding: quoted-printable\r\n";
    entity.content.push_back({MimeEncoding::quotedPrintable(text.toUtf8(), lineLength), {}});
    entity.quotedText = true;
    return entity;
}

// A file in base64: an attachment, or a picture shown inside the HTML (with its Content-ID).
MimeEntity filePart(const QString& path, const QByteArray& contentId = QByteArray())
{
    const QString name = QFileInfo(path).fileName();
    MimeEntity entity;
    entity.header = "Content-Type: " + MimeEncoding::contentTypeFor(name) + ";\r\n " +
                    MimeEncoding::nameParameter(name) + "\r\n";
    if (!contentId.isEmpty())
        entity.header += "Content-ID: <" + contentId + ">\r\n";
    entity.header += (contentId.isEmpty() ? "Content-Disposition: attachment;\r\n "
                                          : "Content-Disposition: inline;\r\n ") +
                     MimeEncoding::filenameParameter(name) +
                     "\r\nContent-Transfer-Encoding: base64\r\n";
    entity.content.push_back({{}, path});
    return entity;
}

// The content type of an entity without its parameters ("multipart/alternative").
QByteArray bareType(const MimeEntity& entity)
{
    QByteArray type = entity.header.mid(qsizetype(sizeof("Content-Type: ")) - 1);
    const qsizetype end = type.indexOf(';');
    return end < 0 ? type.trimmed() : type.left(end).trimmed();
}

MimeEntity multipart(const QByteArray& subtype, const QByteArray& boundary,
                     std::vector<MimeEntity> parts, const QByteArray& extraParameter = {})
{
    MimeEntity entity;
    entity.header = "Content-Type: multipart/" + subtype + ";" + extraParameter +
                    "\r\n boundary=\"" + boundary + "\"\r\n";
    for (MimeEntity& part : parts) {
        entity.content.push_back({"--" + boundary + "\r\n" + part.header + "\r\n", {}});
        for (MimeSegment& segment : part.content)
            entity.content.push_back(std::move(segment));
        // The CR LF before a boundary belongs to the boundary, so one more keeps the text's
        // last line break.
        if (part.quotedText)
            entity.content.push_back({"\r\n", {}});
    }
    entity.content.push_back({"--" + boundary + "--\r\n", {}});
    return entity;
}

// Nested multiparts need boundaries of their own; none may begin with another, as a
// delimiter line is found by its start.
QByteArray innerBoundary(const QByteArray& boundary, const char* kind)
{
    return QByteArray("=_") + kind + "_" + (boundary.startsWith("=_") ? boundary.mid(2) : boundary);
}

} // namespace

MimeEntity layout(const Content& content)
{
    MimeEntity body;
    if (!content.html) {
        body = textPart("plain", content.text, content.lineLength);
    } else {
        // The text alternative is made from the message as written, the HTML part for mail
        // programs.
        body = textPart("html", EmailHtmlWriter::write(content.text, content.pictures),
                        content.lineLength);
        if (content.textAlternative) {
            std::vector<MimeEntity> parts;
            parts.push_back(
                textPart("plain", HtmlPlainText::fromHtml(content.text), content.lineLength));
            parts.push_back(std::move(body));
            body =
                multipart("alternative", innerBoundary(content.boundary, "Alt"), std::move(parts));
        }
    }
    if (!content.pictures.isEmpty()) {
        const QByteArray rootType = bareType(body);
        std::vector<MimeEntity> parts;
        parts.push_back(std::move(body));
        for (const MessagePictures::Picture& picture : content.pictures)
            parts.push_back(filePart(picture.path, picture.contentId));
        body = multipart("related", innerBoundary(content.boundary, "Rel"), std::move(parts),
                         " type=\"" + rootType + "\";");
    }
    if (!content.attachments.isEmpty()) {
        std::vector<MimeEntity> parts;
        parts.push_back(std::move(body));
        for (const QString& path : content.attachments)
            parts.push_back(filePart(path));
        body = multipart("mixed", content.boundary, std::move(parts));
    }
    if (body.header.startsWith("Content-Type: multipart/"))
        body.content.insert(body.content.begin(),
                            MimeSegment{"This is a multi-part message in MIME format.\r\n", {}});
    return body;
}

} // namespace corvane::MimeBody
