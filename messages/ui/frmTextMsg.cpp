#include "messages/ui/frmTextMsg.h"

#include "core/Error.h"
#include "datastore/Connections_DB.h"
#include "lists/ListCatalog.h"
#include "messages/MessageFields.h"
#include "messages/modTextFormats.h"
#include "messages/ui/MessageEditing.h"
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

QPushButton* panelButton(const char* name, const char* caption, QWidget* parent)
{
    QPushButton* button =
        WindowToolbox::button(QString::fromLatin1(name), QString::fromLatin1(caption), parent);
    // The caret and selection of the message stay where they are while a button is used.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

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
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("picMenu"));
    panel->setAutoFillBackground(true);
    panel->setStyleSheet(QStringLiteral("QFrame#picMenu{background:#05398F;}"
                                        "QFrame#picMenu QLabel{color:white;}"));
    auto* grid = new QGridLayout(panel);
    lblField = WindowToolbox::label(QStringLiteral("Select a field to insert into this message"),
                                    panel, QStringLiteral("lblField"));
    lblPreview = WindowToolbox::label(QStringLiteral("Select a list to preview this message"),
                                      panel, QStringLiteral("lblPreview"));
    itcField = new QComboBox(panel);
    itcField->setObjectName(QStringLiteral("itcField"));
    itcPreview = new QComboBox(panel);
    itcPreview->setObjectName(QStringLiteral("itcPreview"));
    itcPreview->setToolTip(QStringLiteral("Email List"));
    grid->addWidget(lblField, 0, 0);
    grid->addWidget(itcField, 1, 0);
    grid->addWidget(lblPreview, 0, 1);
    grid->addWidget(itcPreview, 1, 1);

    cmdNew = panelButton("cmdNew", "New", panel);
    cmdInsert = panelButton("cmdInsert", "Insert Field", panel);
    cmdInsertTxt = panelButton("cmdInsertTxt", "Insert Text", panel);
    cmdLoad = panelButton("cmdLoad", "Load Text File", panel);
    cmdSave = panelButton("cmdSave", "Save Message", panel);
    cmdSpell = panelButton("cmdSpell", "Spell Check", panel);
    cmdPreviewList = panelButton("cmdPreviewList", "Preview", panel);
    cmdSaveTemp = panelButton("cmdSaveTemp", "Save Template", panel);
    cmdSaveTemp->setVisible(false);
    auto* upper = new QHBoxLayout;
    for (QPushButton* button : {cmdNew, cmdInsert, cmdInsertTxt})
        upper->addWidget(button);
    upper->addStretch();
    auto* lower = new QHBoxLayout;
    for (QPushButton* button : {cmdLoad, cmdSave, cmdSpell, cmdPreviewList, cmdSaveTemp})
        lower->addWidget(button);
    lower->addStretch();
    grid->addLayout(upper, 2, 0, 1, 2);
    grid->addLayout(lower, 3, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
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
    const QString path = Dialogs::instance().saveFile(this, QStringLiteral("Save As"), QString(),
                                                      QStringLiteral("Text File (*.txt)"));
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
