#include "messages/ui/LinkFields.h"

#include <algorithm>

#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace corvane::LinkFields {
namespace {

// Strips the link and its look but keeps the rest, such as font and weight, so text typed after a
// link matches its surroundings.
QTextCharFormat plainFormat(QTextCharFormat format)
{
    format.setAnchor(false);
    format.clearProperty(QTextFormat::AnchorHref);
    format.clearProperty(QTextFormat::AnchorName);
    format.clearForeground();
    format.setFontUnderline(false);
    return format;
}

} // namespace

QList<Field> fields(const QTextDocument& document)
{
    QList<Field> found;
    Field current;
    const auto close = [&] {
        if (current.length > 0) {
            current.id = int(found.size()) + 1;
            found << current;
        }
        current = Field();
    };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const QString href = format.isAnchor() ? format.anchorHref() : QString();
            if (href.isEmpty()) {
                close();
                continue;
            }
            // A link with mixed formatting comes as several fragments. With one at 5 of length 4
            // and the next at 9 with the same target, 5 + 4 = 9 joins them into one field of
            // length 8.
            const bool continues = current.length > 0 && current.target == href &&
                                   current.start + current.length == fragment.position();
            if (!continues) {
                close();
                current.start = fragment.position();
                current.target = href;
            }
            current.length += fragment.length();
            current.text += fragment.text();
        }
        close(); // a link ends with its paragraph
    }
    return found;
}

std::optional<Field> FieldAtCaret(const QTextEdit& control)
{
    const int at = control.textCursor().selectionStart();
    for (const Field& field : fields(*control.document())) {
        // The end is exclusive: a field at 5 of length 4 covers 5 to 8, and a caret at 9 is
        // outside it.
        if (at >= field.start && at < field.start + field.length)
            return field;
    }
    return std::nullopt;
}

void InsertField(QTextEdit& control, const QString& text, const QString& target)
{
    QTextCursor cursor = control.textCursor();
    QTextCharFormat link = cursor.charFormat();
    link.setAnchor(true);
    link.setAnchorHref(target);
    cursor.insertText(text, link);
    control.setTextCursor(cursor);
    // Must follow setTextCursor(), which would otherwise bring back the link's format from the
    // character before the caret.
    control.setCurrentCharFormat(plainFormat(link));
}

void EditField(QTextEdit& control, const Field& field, const QString& text, const QString& target)
{
    QTextCursor cursor(control.document());
    // charFormat() describes the character before the cursor, so start + 1 reads the link's first
    // character, while start could read the text ahead of it. The new text takes that one format
    // throughout.
    cursor.setPosition(field.start + 1);
    QTextCharFormat link = cursor.charFormat();
    link.setAnchor(true);
    link.setAnchorHref(target);
    cursor.setPosition(field.start);
    cursor.setPosition(field.start + field.length, QTextCursor::KeepAnchor);
    cursor.insertText(text, link);
    control.setTextCursor(cursor);
    control.setCurrentCharFormat(plainFormat(link));
}

QList<Field> FieldsAtCaret(const QTextEdit& control)
{
    const QTextCursor caret = control.textCursor();
    const int from = caret.selectionStart();
    const int to = caret.selectionEnd();
    QList<Field> touched;
    for (const Field& field : fields(*control.document())) {
        const int end = field.start + field.length;
        if (caret.hasSelection() ? field.start < to && end > from
                                 : from >= field.start && from < end)
            touched << field;
    }
    return touched;
}

bool RemoveField(QTextEdit& control)
{
    const QList<Field> touched = FieldsAtCaret(control);
    if (touched.isEmpty())
        return false;
    // Fragment by fragment, so that the other settings of each part of a link's text stay; the
    // parts are found before any is changed, as a change renumbers the fragments.
    struct Part
    {
        int start;
        int end;
        QTextCharFormat format;
    };
    QList<Part> parts;
    for (const Field& field : touched) {
        const QTextBlock block = control.document()->findBlock(field.start);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int start = std::max(fragment.position(), field.start);
            const int end =
                std::min(fragment.position() + fragment.length(), field.start + field.length);
            if (start < end)
                parts << Part{start, end, plainFormat(fragment.charFormat())};
        }
    }
    QTextCursor cursor(control.document());
    cursor.beginEditBlock();
    for (const Part& part : parts) {
        cursor.setPosition(part.start);
        cursor.setPosition(part.end, QTextCursor::KeepAnchor);
        cursor.setCharFormat(part.format);
    }
    cursor.endEditBlock();
    control.setCurrentCharFormat(plainFormat(control.currentCharFormat()));
    return true;
}

void TypeOutsideLinks(QTextEdit& control)
{
    QObject::connect(&control, &QTextEdit::cursorPositionChanged, &control, [&control] {
        const QTextCursor caret = control.textCursor();
        if (caret.hasSelection() || !caret.charFormat().isAnchor())
            return;
        // The caret takes the settings of the character before it: at the end of a link those
        // are the link's. Inside a link (the next character is of the same link) it stays.
        QTextCursor after = caret;
        after.movePosition(QTextCursor::NextCharacter);
        const bool inside = after.position() != caret.position() && !after.atBlockStart() &&
                            after.charFormat().isAnchor() &&
                            after.charFormat().anchorHref() == caret.charFormat().anchorHref();
        if (!inside)
            control.setCurrentCharFormat(plainFormat(caret.charFormat()));
    });
}

void ColourLinkFields(QTextEdit& control, bool on)
{
    const int kept = control.textCursor().selectionStart();
    QTextCursor cursor(control.document());
    QTextCharFormat look;
    look.setForeground(on ? QColor(0, 0, 255) : QColor(0, 0, 0));
    look.setFontUnderline(on);
    bool caretEndsALink = false;
    cursor.beginEditBlock();
    // The list is taken once before the loop. Merging formats moves no text, so its positions stay
    // valid.
    for (const Field& field : fields(*control.document())) {
        caretEndsALink = caretEndsALink || field.start + field.length == kept;
        cursor.setPosition(field.start);
        cursor.setPosition(field.start + field.length, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(look);
    }
    cursor.endEditBlock();
    QTextCursor caret = control.textCursor();
    // A selection collapses to its start here.
    caret.setPosition(kept);
    control.setTextCursor(caret);
    // What is typed right after a link is not part of it.
    if (caretEndsALink)
        control.setCurrentCharFormat(plainFormat(caret.charFormat()));
}

} // namespace corvane::LinkFields
