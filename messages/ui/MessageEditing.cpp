/*
 * Asks before unsaved work is lost and writes mail templates, for whichever editor window calls.
 * confirmDiscard leaves the saving to the caller's function and passes its result on, so a save
 * that fails also stops the work. saveTemplate builds on the control's own file writing and turns
 * an Error into false.
 */
#include "messages/ui/MessageEditing.h"

#include "core/Error.h"
#include "messages/modTextFormats.h"
#include "messages/ui/RichTextControl.h"
#include "shell/ui/Dialogs.h"

#include <QString>

namespace corvane::MessageEditing {

const QString& unsavedQuestion()
{
    static const QString text = QStringLiteral("Save changes to this message?");
    return text;
}

bool confirmDiscard(QWidget* parent, const RichTextControl& editor,
                    const std::function<bool()>& save)
{
    if (!editor.isModified())
        return true;
    switch (Dialogs::instance().message(parent, unsavedQuestion(),
                                        QStringLiteral("Message Manager"), Dialogs::Icon::Question,
                                        Dialogs::Buttons::YesNoCancel, Dialogs::Answer::Yes)) {
    case Dialogs::Answer::Yes:
        return save();
    case Dialogs::Answer::No:
        return true;
    // Cancel, or an answer other than Yes and No, holds the work back.
    default:
        return false;
    }
}

bool saveTemplate(QWidget* parent, RichTextControl& editor)
{
    const QString filter = QStringLiteral("Mail Template (*.ttx)");
    const QString path = Dialogs::withFilterExtension(
        Dialogs::instance().saveFile(parent, QStringLiteral("Save As"), QString(), filter), filter);
    if (path.isEmpty())
        return false;
    // Saving reports nothing: a file that cannot be written simply stays unwritten.
    try {
        // The header goes first because it returns the offset where saveFile must start, leaving
        // the bytes before it alone.
        const qint64 offset = modTextFormats::writeTemplateHeader(path);
        editor.saveFile(path, modTextFormats::OwnFormat, offset);
        return true;
    } catch (const Error&) {
        return false;
    }
}

} // namespace corvane::MessageEditing
