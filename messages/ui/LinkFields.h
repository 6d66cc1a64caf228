#pragma once

#include <QList>
#include <QString>

#include <optional>

class QTextDocument;
class QTextEdit;

namespace corvane {

/// The hyperlinks of a message document, as fields of the rich text control: a field is a
/// run of text that links to one target. Its identifier is its 1-based place in the document.
namespace LinkFields {

struct Field
{
    int id = 0;
    int start = 0;  // 0-based position of its first character
    int length = 0; // its characters
    QString text;
    QString target;
};

/// Every link of the document, in document order.
QList<Field> fields(const QTextDocument& document);

/// The link the caret (or the start of the selection) stands in, if any.
std::optional<Field> FieldAtCaret(const QTextEdit& control);

/// Inserts text at the caret (replacing the selection) as a link to target; typing after it
/// is plain text again.
void InsertField(QTextEdit& control, const QString& text, const QString& target);

/// Replaces the text and target of an existing link, keeping its character settings.
void EditField(QTextEdit& control, const Field& field, const QString& text, const QString& target);

/// The link the caret stands in, or every link the selection touches, in document order.
QList<Field> FieldsAtCaret(const QTextEdit& control);

/// Makes the link at the caret (or every link the selection touches) plain text again: the
/// text stays, its target, colour and underline go. False when there was no link there.
bool RemoveField(QTextEdit& control);

/// From now on, a caret standing right after a link types plain text, however it got there
/// (typing, arrows, a click): a link grows only by typing inside it.
void TypeOutsideLinks(QTextEdit& control);

/// Colours every link of the document blue and underlines it (on), or makes it black and not
/// underlined (off); the caret returns to where it was, without a selection.
void ColourLinkFields(QTextEdit& control, bool on);

} // namespace LinkFields
} // namespace corvane
