/*
 * Searches and edits the text of one rich text editor from a window that keeps no search position
 * of its own. The editor's selection is that state: findNext() selects a hit, and replace() checks
 * the selection again before writing over it, so the user may move the caret or edit between
 * clicks. Texts and options are read afresh for each search. setKind() turns the same window from
 * Find to Replace and back by showing or hiding controls.
 */
#include "messages/ui/FindReplaceDialog.h"

#include "messages/ui/RichTextControl.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowToolbox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace corvane {

FindReplaceDialog* FindReplaceDialog::show(RichTextControl& editor, Kind kind)
{
    // The dialog is found again as a direct child of the editor, which is the parent given below,
    // so no separate pointer is kept and it is destroyed with the editor.
    auto* dialog = editor.findChild<FindReplaceDialog*>(QString(), Qt::FindDirectChildrenOnly);
    if (!dialog)
        dialog = new FindReplaceDialog(editor, &editor);
    dialog->setKind(kind);
    // selectedText() marks paragraph breaks with U+2029. A selection across paragraphs is not
    // offered, and the box then keeps its previous text.
    const QString selected = editor.textCursor().selectedText();
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator))
        dialog->txtFind->setText(selected);
    // Qualified because the static show() of this class hides the inherited one.
    dialog->QDialog::show();
    dialog->raise();
    dialog->activateWindow();
    dialog->txtFind->setFocus();
    dialog->txtFind->selectAll();
    return dialog;
}

FindReplaceDialog::FindReplaceDialog(RichTextControl& editor, QWidget* parent)
    : QDialog(parent, Qt::Dialog)
    , m_editor(editor)
{
    setObjectName(QStringLiteral("FindReplaceDialog"));
    txtFind = WindowToolbox::lineEdit(QStringLiteral("txtFind"), this);
    txtReplace = WindowToolbox::lineEdit(QStringLiteral("txtReplace"), this);
    lblReplace =
        WindowToolbox::label(QStringLiteral("Replace with:"), this, QStringLiteral("lblReplace"));
    chkMatchCase = new QCheckBox(QStringLiteral("Match case"), this);
    chkMatchCase->setObjectName(QStringLiteral("chkMatchCase"));
    chkWholeWord = new QCheckBox(QStringLiteral("Whole words only"), this);
    chkWholeWord->setObjectName(QStringLiteral("chkWholeWord"));
    cmdFindNext =
        WindowToolbox::button(QStringLiteral("cmdFindNext"), QStringLiteral("Find Next"), this);
    cmdReplace =
        WindowToolbox::button(QStringLiteral("cmdReplace"), QStringLiteral("Replace"), this);
    cmdReplaceAll =
        WindowToolbox::button(QStringLiteral("cmdReplaceAll"), QStringLiteral("Replace All"), this);
    cmdCancel = WindowToolbox::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);
    cmdFindNext->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(WindowToolbox::label(QStringLiteral("Find what:"), this), 0, 0);
    grid->addWidget(txtFind, 0, 1);
    grid->addWidget(lblReplace, 1, 0);
    grid->addWidget(txtReplace, 1, 1);
    grid->addWidget(chkMatchCase, 2, 0, 1, 2);
    grid->addWidget(chkWholeWord, 3, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {cmdFindNext, cmdReplace, cmdReplaceAll, cmdCancel})
        buttons->addWidget(button);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 5, 1);
    grid->setColumnStretch(1, 1);

    connect(cmdFindNext, &QPushButton::clicked, this, &FindReplaceDialog::findNext);
    connect(cmdReplace, &QPushButton::clicked, this, &FindReplaceDialog::replace);
    // replaceAll() reports nothing itself, so the count is shown here; an empty search text also
    // gives 0.
    connect(cmdReplaceAll, &QPushButton::clicked, this, [this] {
        const int count = replaceAll();
        Dialogs::info(this,
                      count == 0 ? QStringLiteral("The text was not found.")
                                 : QStringLiteral("%1 replaced.").arg(count),
                      windowTitle());
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);
    connect(txtFind, &QLineEdit::returnPressed, this, &FindReplaceDialog::findNext);
    setKind(Find);
}

void FindReplaceDialog::setKind(Kind kind)
{
    m_kind = kind;
    const bool replacing = kind == Replace;
    setWindowTitle(replacing ? QStringLiteral("Replace") : QStringLiteral("Find"));
    for (QWidget* control :
         {static_cast<QWidget*>(lblReplace), static_cast<QWidget*>(txtReplace),
          static_cast<QWidget*>(cmdReplace), static_cast<QWidget*>(cmdReplaceAll)})
        control->setVisible(replacing);
}

QTextDocument::FindFlags FindReplaceDialog::flags() const
{
    QTextDocument::FindFlags found;
    if (chkMatchCase->isChecked())
        found |= QTextDocument::FindCaseSensitively;
    if (chkWholeWord->isChecked())
        found |= QTextDocument::FindWholeWords;
    return found;
}

bool FindReplaceDialog::findNext()
{
    const QString text = txtFind->text();
    if (text.isEmpty())
        return false;
    QTextDocument* document = m_editor.document();
    // A search from a cursor with a selection starts at the selection's end, so repeated calls
    // move on. When the only match is already selected, this search fails and the one from the top
    // selects it again.
    QTextCursor found = document->find(text, m_editor.textCursor(), flags());
    if (found.isNull()) // once round from the top
        found = document->find(text, QTextCursor(document), flags());
    if (found.isNull()) {
        notFound();
        return false;
    }
    m_editor.setTextCursor(found);
    return true;
}

bool FindReplaceDialog::selectionMatches() const
{
    const QTextCursor selection = m_editor.textCursor();
    if (!selection.hasSelection())
        return false;
    QTextCursor before(m_editor.document());
    before.setPosition(selection.selectionStart());
    // Repeats the search from the start of the selection and compares both ends. With "cat" to
    // find and 10 to 13 selected, a hit at 10 to 13 matches; with "cats" selected, the ends 13 and
    // 14 differ. Using find() makes case and whole words count as they do in findNext().
    const QTextCursor found = m_editor.document()->find(txtFind->text(), before, flags());
    return !found.isNull() && found.selectionStart() == selection.selectionStart() &&
           found.selectionEnd() == selection.selectionEnd();
}

void FindReplaceDialog::replace()
{
    if (selectionMatches()) {
        QTextCursor selection = m_editor.textCursor();
        // insertText() replaces the selection and leaves the cursor behind the new text. Handing
        // that cursor to the editor makes findNext() continue after the replacement.
        selection.insertText(txtReplace->text());
        m_editor.setTextCursor(selection);
    }
    findNext();
}

int FindReplaceDialog::replaceAll()
{
    const QString text = txtFind->text();
    if (text.isEmpty())
        return 0;
    QTextDocument* document = m_editor.document();
    QTextCursor edit(document);
    // The block is opened on a separate cursor but belongs to the document, so the edits made
    // through found join the same undo step.
    edit.beginEditBlock();
    int count = 0;
    // After insertText() the cursor stands behind the new text and the next search starts there.
    // Replacing "a" by "aa" therefore does not feed on its own output, and the loop ends at the
    // end of the document.
    for (QTextCursor found = document->find(text, 0, flags()); !found.isNull();
         found = document->find(text, found, flags())) {
        found.insertText(txtReplace->text());
        ++count;
    }
    edit.endEditBlock();
    return count;
}

void FindReplaceDialog::notFound()
{
    Dialogs::info(this, QStringLiteral("Cannot find \"%1\".").arg(txtFind->text()), windowTitle());
}

} // namespace corvane
