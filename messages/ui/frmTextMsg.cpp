#include "messages/ui/frmTextMsg.h"

#include "core/Error.h"
#include "datastore/Connections_DB.h"
#include "lists/ListCatalog.h"
#include "messages/MessageFields.h"
#include "messages/modTextFormats.h"
#include "messages/ui/MessageEditing.h"
#include "messages/ui/MessageMenuPanel.h"
#include "messages/ui/RichTextControl.h"
#include "messages/ui/SpellCheckDialog.h"
#include "messages/ui/SpellHighlighter.h"
#include "messages/ui/TextRuler.h"
#include "messages/ui/TextStatusBar.h"
#include "messages/ui/frmData.h"
#include "shell/SessionState.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowToolbox.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {
namespace {

QPointer<frmTextMsg> g_window;

const QString Caption = QStringLiteral("TEXT");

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
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmTextMsg"));
    setWindowTitle(Caption);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    picMenu = buildMenuPanel();
    layout->addWidget(picMenu);
    TXRuler1 = new TextRuler(this);
    TXRuler1->setObjectName(QStringLiteral("TXRuler1"));
    layout->addWidget(TXRuler1);
    txMSG = new RichTextControl(this);
    txMSG->setObjectName(QStringLiteral("txMSG"));
    layout->addWidget(txMSG, 1);
    statbar = new TextStatusBar(this);
    statbar->setObjectName(QStringLiteral("statbar"));
    layout->addWidget(statbar);
    TXRuler1->attach(txMSG);
    statbar->attach(txMSG);
    SpellHighlighter::attach(*txMSG);

    connect(itcPreview, &QComboBox::currentTextChanged, this,
            [](const QString& list) { SessionState::instance().gCurrentList = list; });
    connect(cmdNew, &QPushButton::clicked, this, &frmTextMsg::cmdNew_Click);
    connect(cmdLoad, &QPushButton::clicked, this, &frmTextMsg::cmdLoad_Click);
    connect(cmdInsert, &QPushButton::clicked, this, &frmTextMsg::cmdInsert_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmTextMsg::saveMessage);
    connect(cmdSaveTemp, &QPushButton::clicked, this, &frmTextMsg::cmdSaveTemp_Click);
    connect(cmdInsertTxt, &QPushButton::clicked, this, &frmTextMsg::cmdInsertTxt_Click);
    connect(cmdSpell, &QPushButton::clicked, this, &frmTextMsg::cmdSpell_Click);
    connect(cmdPreviewList, &QPushButton::clicked, this, &frmTextMsg::cmdPreviewList_Click);
    fillCombos();
}

frmTextMsg::~frmTextMsg() = default;

QSize frmTextMsg::sizeHint() const
{
    return {WindowToolbox::px(9600), WindowToolbox::px(7200)};
}

QFrame* frmTextMsg::buildMenuPanel()
{
    QFrame* panel = MessageMenuPanel::build(this, {&lblField, &lblPreview, &itcField, &itcPreview},
                                            {{&cmdNew, "cmdNew", "New"},
                                             {&cmdInsert, "cmdInsert", "Insert Field"},
                                             {&cmdInsertTxt, "cmdInsertTxt", "Insert Text"}},
                                            {{&cmdLoad, "cmdLoad", "Load Text File"},
                                             {&cmdSave, "cmdSave", "Save Message"},
                                             {&cmdSpell, "cmdSpell", "Spell Check"},
                                             {&cmdPreviewList, "cmdPreviewList", "Preview"},
                                             {&cmdSaveTemp, "cmdSaveTemp", "Save Template"}});
    cmdSaveTemp->setVisible(false);
    return panel;
}

void frmTextMsg::fillCombos()
{
    try {
        Connections_DB::OpenDatabase();
        const QSignalBlocker blockFields(itcField);
        itcField->addItems(MessageFields::names());
        itcField->setCurrentIndex(-1);
        const QSignalBlocker blockLists(itcPreview);
        itcPreview->addItems(ListCatalog::names());
        itcPreview->setCurrentIndex(-1);
    } catch (const Error& error) {
        Dialogs::warning(this, error.fullText(), QStringLiteral("Message Manager"));
    }
}

frmTextMsg* frmTextMsg::open()
{
    if (!g_window)
        g_window = new frmTextMsg;
    WindowToolbox::showWindow(g_window);
    return g_window;
}

frmTextMsg* frmTextMsg::instance()
{
    return g_window;
}

void frmTextMsg::closeEvent(QCloseEvent* event)
{
    if (!MessageEditing::confirmDiscard(this, *txMSG, [this] { return saveMessage(); })) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void frmTextMsg::cmdNew_Click()
{
    if (MessageEditing::confirmDiscard(this, *txMSG, [this] { return saveMessage(); }))
        txMSG->Clear();
}

void frmTextMsg::cmdLoad_Click()
{
    if (!MessageEditing::confirmDiscard(this, *txMSG, [this] { return saveMessage(); }))
        return;
    const QString path = Dialogs::instance().openFile(this, QStringLiteral("Open"), QString(),
                                                      QStringLiteral("Text Files (*.txt)"));
    if (path.isEmpty())
        return;
    // A file that cannot be read leaves the document and the caption as they were.
    if (txMSG->Load(path, RichTextControl::PlainText))
        setWindowTitle(Caption + QStringLiteral(" - ") + path);
}

void frmTextMsg::cmdInsert_Click()
{
    if (itcField->currentText().isEmpty()) {
        Dialogs::warning(this, QStringLiteral("No field selected!"),
                         QStringLiteral("Message Manager"));
        return;
    }
    // The colours mark the token on screen only; a saved text file holds the bare characters.
    txMSG->setForeColor(QColor(0, 0, 255));
    txMSG->setTextBackColor(QColor(191, 191, 191));
    txMSG->setSelectionText(MessageFields::token(itcField->currentText()));
    txMSG->setForeColor(Qt::black);
    txMSG->setTextBackColor(Qt::white);
    txMSG->setFocus();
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

void frmTextMsg::cmdSaveTemp_Click()
{
    MessageEditing::saveTemplate(this, *txMSG);
}

void frmTextMsg::cmdInsertTxt_Click()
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

void frmTextMsg::cmdSpell_Click()
{
    SpellCheckDialog::checkEditor(*txMSG, this);
}

void frmTextMsg::cmdPreviewList_Click()
{
    if (itcPreview->currentText().isEmpty()) {
        Dialogs::info(this, QStringLiteral("Please select a list before previewing."),
                      QStringLiteral("HTML Manager"));
        return;
    }
    SessionState::instance().gMode = QStringLiteral("text");
    frmData::showPreview(this, frmData::Text, itcPreview->currentText(), *txMSG);
}

} // namespace corvane
