#pragma once

#include <functional>

class QString;
class QWidget;

namespace corvane {

class RichTextControl;

/// Commands both message editors share.
namespace MessageEditing {

/// The question asked before unsaved changes would be lost.
const QString& unsavedQuestion();

/// Asks "Save changes to this message?" (Yes / No / Cancel) when editor holds changes. Yes
/// runs save, which returns whether it saved. True when the work may go on: nothing was
/// changed, the user answered No, or answered Yes and the message was saved.
bool confirmDiscard(QWidget* parent, const RichTextControl& editor,
                    const std::function<bool()>& save);

/// Save Template: asks for a ".ttx" file ("Save As", "Mail Template (*.ttx)"), writes the
/// template header and the document in the control's own format after it. A cancelled
/// dialog writes nothing; a file that cannot be written leaves things as they were, without
/// a message. True when the template was written.
bool saveTemplate(QWidget* parent, RichTextControl& editor);

} // namespace MessageEditing
} // namespace corvane
