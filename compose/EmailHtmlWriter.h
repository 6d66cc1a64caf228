#pragma once

#include "compose/MessagePictures.h"

#include <QList>
#include <QString>

namespace corvane {

/// Turns the HTML of a message (as the editor's document writes it, or as written elsewhere)
/// into HTML that mail programs show as the sender meant it, on a desktop and on a phone:
/// - a complete document with the viewport and color-scheme metas, the body in a centred
///   container of at most 640 px (an outer table of width 100 %, an inner one with
///   max-width:640px; a document that already has one, class "mail-container", keeps it);
/// - the simple rules of its style sheet written into each element's style attribute;
/// - every font-family a stack that ends in a generic family (MailTypography::fontStack);
///   sizes in px, body text at least 14 px, smaller sizes scaled with it and at least 12 px;
///   line-height 1.5 and font stacks on each text block; margins between paragraphs where
///   the editor wrote none (not before a blank paragraph, not at the end of a cell);
/// - tables with border-collapse:collapse, padding in their cells and one thin border where
///   they had a border; pictures with alt (their own, else the file's name without its
///   extension), a width of at most the content's and max-width:100%;height:auto;
///   links keeping their colour and underline.
/// Text, merge tokens, links and picture addresses (cid: included) stay exactly as written.
class EmailHtmlWriter
{
public:
    /// The width of the container, and of the content inside its padding.
    static constexpr int ContainerWidth = 640;
    static constexpr int ContentWidth = 608;

    /// The mail-program HTML of html. pictures names the files behind cid: addresses, so that
    /// a picture carried in the copy gets its file's name as alt text.
    static QString write(const QString& html, const QList<MessagePictures::Picture>& pictures = {});
};

} // namespace corvane
