/*
 * Keeps Edit menu items in step with a rich text control and runs Edit commands on it by key.
 * refresh() reads the control's state and sets captions and enabled flags; run() looks the key up
 * in a table and calls the control or opens the find dialog. Neither keeps a control between
 * calls, so the caller passes the current one each time.
 */
#include "messages/ui/EditCommands.h"

#include "messages/ui/FindReplaceDialog.h"
#include "messages/ui/RichTextControl.h"

#include <QAction>

#include <functional>
#include <map>

namespace corvane::EditCommands {

QString undoCaption(int undoKind)
{
    switch (undoKind) {
    case RichTextControl::UndoTyping:
        return QStringLiteral("Undo Input");
    case RichTextControl::UndoDeletion:
        return QStringLiteral("Undo Deletion");
    case RichTextControl::UndoFormatting:
        return QStringLiteral("Undo Formatting");
    default:
        return QStringLiteral("Undo");
    }
}

QString redoCaption(int redoKind)
{
    switch (redoKind) {
    case RichTextControl::RedoTyping:
        return QStringLiteral("Redo Input");
    case RichTextControl::RedoDeletion:
        return QStringLiteral("Redo Deletion");
    case RichTextControl::RedoFormatting:
        return QStringLiteral("Redo Formatting");
    default:
        return QStringLiteral("Redo");
    }
}

void refresh(const MenuItems& items, const RichTextControl* control)
{
    // A missing control is treated as kind 0 with nothing to copy, so the code below needs no
    // separate branch for it. Kind 1 gives "Undo Input", enabled; kind 0 gives "Undo", disabled.
    const int undoKind = control ? control->UndoKind() : 0;
    const int redoKind = control ? control->RedoKind() : 0;
    const bool canCopy = control && control->CanCopy();
    if (items.undo) {
        items.undo->setText(undoCaption(undoKind));
        items.undo->setEnabled(undoKind != 0);
    }
    if (items.redo) {
        items.redo->setText(redoCaption(redoKind));
        items.redo->setEnabled(redoKind != 0);
    }
    if (items.cut)
        items.cut->setEnabled(canCopy);
    if (items.copy)
        items.copy->setEnabled(canCopy);
    if (items.paste)
        items.paste->setEnabled(control && control->CanPaste());
}

bool run(RichTextControl& control, const QString& key)
{
    using Command = std::function<void(RichTextControl&)>;
    // Built on the first call and shared by later ones, which works for different controls because
    // the lambdas capture nothing and get the control as an argument.
    static const std::map<QString, Command> commands{
        {QStringLiteral("undo"), [](RichTextControl& c) { c.undo(); }},
        {QStringLiteral("redo"), [](RichTextControl& c) { c.redo(); }},
        {QStringLiteral("cut"),
         [](RichTextControl& c) { c.ClipboardCommand(RichTextControl::Cut); }},
        {QStringLiteral("copy"),
         [](RichTextControl& c) { c.ClipboardCommand(RichTextControl::Copy); }},
        {QStringLiteral("paste"),
         [](RichTextControl& c) { c.ClipboardCommand(RichTextControl::Paste); }},
        {QStringLiteral("delete"),
         [](RichTextControl& c) { c.ClipboardCommand(RichTextControl::Delete); }},
        {QStringLiteral("find"),
         [](RichTextControl& c) { FindReplaceDialog::show(c, FindReplaceDialog::Find); }},
        {QStringLiteral("replace"),
         [](RichTextControl& c) { FindReplaceDialog::show(c, FindReplaceDialog::Replace); }},
        {QStringLiteral("select"), [](RichTextControl& c) { c.SelectAllText(); }},
    };
    // Keys match exactly, including case: "Undo" is not found and returns false.
    const auto it = commands.find(key);
    if (it == commands.end())
        return false;
    // True means the key was known and its command was called, not that the command changed
    // anything, such as an undo with nothing to undo.
    it->second(control);
    return true;
}

} // namespace corvane::EditCommands
