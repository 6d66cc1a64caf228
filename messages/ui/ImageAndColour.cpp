/*
 * Puts picture files into the editor's document and changes the colours of its selection. Each
 * task has a step that asks the user through Dialogs and a step that edits the control; for
 * pictures the second is a function of its own, which reports failure by throwing, and
 * InsertImage() turns that into a message.
 */
#include "messages/ui/ImageAndColour.h"

#include "core/Error.h"
#include "messages/ui/RichTextControl.h"
#include "shell/ui/Dialogs.h"

#include <QColor>
#include <QFileInfo>
#include <QImageReader>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

namespace corvane::ImageAndColour {

QString ImageFilters()
{
    return QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.bmp)");
}

void insertImageFile(RichTextControl& control, const QString& path, Placement placement)
{
    QImageReader reader(path);
    const QImage image = reader.read();
    // Thrown before the document is touched, so an unreadable file leaves the text as it was.
    if (image.isNull())
        throw Error(ErrorCode::InvalidArgument, reader.errorString());
    const QString name = QFileInfo(path).absoluteFilePath();
    // The image format below finds this resource by its name, so both must use the same absolute
    // path.
    control.document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(image.width());
    format.setHeight(image.height());
    QTextCursor cursor = control.textCursor();
    // At the caret the picture replaces a selection. The other branch clears the selection first,
    // so the selected text stays.
    if (placement == Placement::AtCaret) {
        cursor.insertImage(format);
    } else {
        // HTML mail knows no absolute positions: the nearest is a picture floating at the
        // left edge of the paragraph, the text flowing beside it.
        cursor.clearSelection();
        cursor.movePosition(QTextCursor::StartOfBlock);
        cursor.insertImage(format, QTextFrameFormat::FloatLeft);
    }
    control.setTextCursor(cursor);
}

bool InsertImage(RichTextControl& control, QWidget* parent, Placement placement)
{
    const QString path = Dialogs::instance().openFile(parent, QStringLiteral("Insert Image"),
                                                      QString(), ImageFilters());
    if (path.isEmpty())
        return false;
    try {
        insertImageFile(control, path, placement);
        return true;
    } catch (const Error& error) {
        Dialogs::instance().message(parent,
                                    QStringLiteral("Cannot Insert image: ") + path +
                                        QStringLiteral(". Error ") + error.description() +
                                        QStringLiteral("."),
                                    QString(), Dialogs::Icon::None);
        return false;
    }
}

void ChooseColour(RichTextControl& control, QWidget* parent, ColourKind kind)
{
    const qint64 current = kind == ColourKind::Text ? control.ForeColor() : control.TextBackColor();
    const QColor start =
        current == RichTextControl::MixedColor ? QColor(Qt::black) : QColor::fromRgb(QRgb(current));
    const QString picked = Dialogs::instance().pickColor(parent, start.name());
    const QColor chosen = picked.isEmpty() ? start : QColor(picked);
    if (!chosen.isValid())
        return;
    // rgb() includes the alpha byte, which is masked off before comparing: opaque red 0xFFFF0000
    // becomes 0xFF0000. An unchanged colour thus makes no edit, while for mixed colours the test
    // is skipped and even black is applied.
    if (current != RichTextControl::MixedColor && qint64(chosen.rgb() & 0xFFFFFF) == current)
        return;
    if (kind == ColourKind::Text)
        control.setForeColor(chosen);
    else
        control.setTextBackColor(chosen);
}

} // namespace corvane::ImageAndColour
