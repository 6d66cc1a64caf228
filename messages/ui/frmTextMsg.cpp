#include "messages/ui/frmTextMsg.h"

#include "core/Error.h"
#include "messages/MessageFields.h"
#include "messages/modTextFormats.h"
#include "messages/ui/MessageMenuPanel.h"
#include "messages/ui/RichTextControl.h"
#include "messages/ui/SpellHighlighter.h"
#include "messages/ui/frmData.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowToolbox.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QPushButton>
#include <QTextCursor>

namespace corvane {
namespace {

const QString Caption = QStringLiteral("TEXT");
// How an inserted field is marked on screen: blue on grey.
const QColor FieldInk(0, 0, 255);
const QColor FieldPaper(191, 191, 191);

// Shows the wait cursor for as long as it lives.
class WaitCursor
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

frmTextMsg::frmTextMsg(QWidget* parent)
    : MessageEditorWindow(QStringLiteral("frmTextMsg"), Caption, parent)
{
    picMenu = buildMenuPanel();
    column()->addWidget(picMenu);
    addDocument();
    SpellHighlighter::attach(*txMSG);

    connect(cmdLoad, &QPushButton::clicked, this, &frmTextMsg::loadMessage);
    connect(cmdInsert, &QPushButton::clicked, this, &frmTextMsg::onInsertFieldClicked);
    connect(cmdPreviewReceived, &QPushButton::clicked, this,
            [this] { previewAsReceived(txMSG->Text(), false); });
    connect(cmdInsertTxt, &QPushButton::clicked, this, &frmTextMsg::onInsertTextClicked);
    connect(cmdPreviewList, &QPushButton::clicked, this, &frmTextMsg::onPreviewClicked);
    connect(txMSG, &QTextEdit::cursorPositionChanged, this, &frmTextMsg::typePlainAfterField);
    connectShared();
}

frmTextMsg::~frmTextMsg() = default;

QSize frmTextMsg::sizeHint() const
{
    return {WindowToolbox::px(9600), WindowToolbox::px(7200)};
}

QFrame* frmTextMsg::buildMenuPanel()
{
    return MessageMenuPanel::build(
        this, {&lblField, &lblPreview, &itcField, &itcPreview},
        {{&cmdNew, "cmdNew", "New"},
         {&cmdInsert, "cmdInsert", "Insert Field"},
         {&cmdInsertTxt, "cmdInsertTxt", "Insert Text"}},
        {{&cmdLoad, "cmdLoad", "Load Text File"},
         {&cmdSave, "cmdSave", "Save Message"},
         {&cmdSpell, "cmdSpell", "Spell Check"},
         {&cmdPreviewList, "cmdPreviewList", "Preview"},
         {&cmdSaveTemp, "cmdSaveTemp", "Save Template"},
         {&cmdPreviewReceived, "cmdPreviewReceived", "Preview as received"}});
}

void frmTextMsg::loadMessage()
{
    if (!confirmDiscard())
        return;
    const QString path = Dialogs::instance().openFile(this, QStringLiteral("Open"), QString(),
                                                      QStringLiteral("Text Files (*.txt)"));
    if (path.isEmpty())
        return;
    // A file that cannot be read leaves the document and the caption as they were.
    if (txMSG->Load(path, RichTextControl::PlainText))
        setWindowTitle(Caption + QStringLiteral(" - ") + path);
}

void frmTextMsg::onInsertFieldClicked()
{
    if (!fieldChosen())
        return;
    // The colours mark the token on screen only; a saved text file holds the bare characters.
    txMSG->setForeColor(FieldInk);
    txMSG->setTextBackColor(FieldPaper);
    txMSG->setSelectionText(MessageFields::token(chosenField()));
    txMSG->setForeColor(Qt::black);
    txMSG->setTextBackColor(Qt::white);
    txMSG->setFocus();
}

void frmTextMsg::typePlainAfterField()
{
    // A caret put right after a field (by a click or an arrow key) would type in the field's
    // marking, which belongs to the field alone.
    const QTextCursor cursor = txMSG->textCursor();
    if (cursor.hasSelection())
        return;
    const QTextCharFormat before = cursor.charFormat();
    if (!before.hasProperty(QTextFormat::BackgroundBrush) ||
        before.background().color() != FieldPaper)
        return;
    QTextCharFormat plain = before;
    plain.setForeground(QColor(Qt::black));
    plain.setBackground(QColor(Qt::white));
    txMSG->setCurrentCharFormat(plain);
}

bool frmTextMsg::saveMessage()
{
    // A name typed without an extension is saved as a .txt file, which the broadcast's
    // message picker lists.
    const QString filter = QStringLiteral("Text File (*.txt)");
    const QString path = Dialogs::withFilterExtension(
        Dialogs::instance().saveFile(this, QStringLiteral("Save As"), QString(), filter), filter);
    if (path.isEmpty())
        return false;
    // Always from the first byte, even after a template was saved from this window.
    return txMSG->Save(path, RichTextControl::PlainText, 0);
}

void frmTextMsg::onInsertTextClicked()
{
    const QString path =
        Dialogs::instance().openFile(this, QStringLiteral("Insert Text"), m_insertName,
                                     QStringLiteral("Text (*.txt);;RTF Format (*.rtf)"));
    if (path.isEmpty())
        return;
    m_insertName = QFileInfo(path).fileName();
    try {
        const WaitCursor wait;
        const bool rtf = modTextFormats::GetTextFormat(path) == modTextFormats::Rtf;
        txMSG->loadFile(path, rtf ? RichTextControl::Rtf : RichTextControl::PlainText, 0, true);
    } catch (const Error& error) {
        Dialogs::instance().message(this, error.description(), QString(), Dialogs::Icon::None);
    }
}

void frmTextMsg::onPreviewClicked()
{
    if (!previewListChosen(QStringLiteral("HTML Manager")))
        return;
    frmData::showPreview(this, frmData::Text, itcPreview->currentText(), *txMSG);
}

} // namespace corvane
