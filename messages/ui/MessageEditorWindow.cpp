#include "messages/ui/MessageEditorWindow.h"

#include "core/Error.h"
#include "datastore/ChangeNotifier.h"
#include "datastore/Connections_DB.h"
#include "lists/ColumnLabels.h"
#include "lists/ListCatalog.h"
#include "messages/MergeTokens.h"
#include "messages/MessageFields.h"
#include "messages/ui/MessageEditing.h"
#include "messages/ui/RichTextControl.h"
#include "messages/ui/SpellCheckDialog.h"
#include "messages/ui/TextRuler.h"
#include "messages/ui/TextStatusBar.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowRoutes.h"
#include "shell/ui/mdiList.h"

#include <QAction>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextDocument>

namespace corvane {

MessageEditorWindow::MessageEditorWindow(const QString& name, const QString& caption,
                                         QWidget* parent)
    : QWidget(parent)
{
    setObjectName(name);
    setWindowTitle(caption);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
}

MessageEditorWindow::~MessageEditorWindow() = default;

void MessageEditorWindow::addDocument()
{
    QBoxLayout* layout = m_column;
    TXRuler1 = new TextRuler(this);
    TXRuler1->setObjectName(QStringLiteral("TXRuler1"));
    layout->addWidget(TXRuler1);
    txMSG = new RichTextControl(this);
    txMSG->setObjectName(QStringLiteral("txMSG"));
    // The stretch of 1 gives the spare height to the document; the ruler and the status bar have
    // none.
    layout->addWidget(txMSG, 1);
    statbar = new TextStatusBar(this);
    statbar->setObjectName(QStringLiteral("statbar"));
    layout->addWidget(statbar);
    // Both bars are attached only now because each needs the finished document control.
    TXRuler1->attach(txMSG);
    statbar->attach(txMSG);
    // The window says when it holds unsaved work: its frame's caption shows a mark, and the main
    // window asks before it closes anything.
    connect(txMSG->document(), &QTextDocument::modificationChanged, this,
            &QWidget::setWindowModified);
    auto* save = new QAction(this);
    save->setObjectName(QStringLiteral("actSave"));
    save->setShortcut(QKeySequence::Save);
    // The shortcut works only while the focus is inside this window, so two open editors do not
    // compete for the same key.
    save->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(save, &QAction::triggered, this, [this] { saveMessage(); });
    addAction(save);
}

void MessageEditorWindow::connectShared()
{
    cmdSaveTemp->setVisible(false);
    connect(cmdNew, &QPushButton::clicked, this, &MessageEditorWindow::newMessage);
    connect(cmdSave, &QPushButton::clicked, this, [this] { saveMessage(); });
    connect(cmdSaveTemp, &QPushButton::clicked, this,
            [this] { MessageEditing::saveTemplate(this, *txMSG); });
    connect(cmdSpell, &QPushButton::clicked, this,
            [this] { SpellCheckDialog::checkEditor(*txMSG, this); });
    fillCombos();
}

void MessageEditorWindow::fillCombos()
{
    try {
        Connections_DB::OpenDatabase();
        // Handlers already connected to the combo hear nothing while it is filled. Adding to an
        // empty combo selects the first item, hence the reset to -1 afterwards.
        const QSignalBlocker blockFields(itcField);
        // Each name is stored twice: nameFields rewrites the visible text, while the item data
        // keeps the column name for chosenField.
        for (const QString& name : MessageFields::names())
            itcField->addItem(name, name);
        itcField->setCurrentIndex(-1);
        const QSignalBlocker blockLists(itcPreview);
        itcPreview->addItems(ListCatalog::names());
        itcPreview->setCurrentIndex(-1);
    } catch (const Error& error) {
        Dialogs::warning(this, error.fullText(), QStringLiteral("Message Manager"));
    }
    // Connected outside the try block, so that later list changes are followed even if filling
    // failed.
    connect(itcPreview, &QComboBox::currentTextChanged, this, &MessageEditorWindow::nameFields);
    connect(&ChangeNotifier::instance(), &ChangeNotifier::listsChanged, this,
            &MessageEditorWindow::nameFields);
}

void MessageEditorWindow::nameFields()
{
    QStringList labels;
    try {
        if (!itcPreview->currentText().isEmpty())
            labels = ColumnLabels::of(itcPreview->currentText());
    } catch (const Error&) {
        // The fields keep their own names while the database cannot be read.
    }
    m_columnNames = labels;
    for (int i = 0; i < itcField->count(); ++i)
        itcField->setItemText(i,
                              ColumnLabels::fieldCaption(labels, itcField->itemData(i).toString()));
}

QString MessageEditorWindow::chosenField() const
{
    const QString name = itcField->currentData().toString();
    if (name.isEmpty())
        return itcField->currentText();
    // A data column the preview list names goes by its name (<<City>> for a Data1 named
    // City); the merge reads it as the column's own token.
    static const QRegularExpression dataColumn(QStringLiteral("^Data(\\d+)$"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = dataColumn.match(name);
    if (match.hasMatch()) {
        const qsizetype position = match.captured(1).toInt();
        if (position >= 1 && position <= m_columnNames.size() &&
            MergeTokens::isColumnNameToken(m_columnNames[position - 1]))
            return m_columnNames[position - 1];
    }
    return name;
}

bool MessageEditorWindow::confirmDiscard()
{
    return MessageEditing::confirmDiscard(this, *txMSG, [this] { return saveMessage(); });
}

void MessageEditorWindow::closeEvent(QCloseEvent* event)
{
    if (!confirmDiscard()) {
        // An ignored close event keeps the window open, as after Cancel or a save that failed.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void MessageEditorWindow::newMessage()
{
    if (confirmDiscard())
        txMSG->Clear();
}

bool MessageEditorWindow::fieldChosen()
{
    if (!itcField->currentText().isEmpty())
        return true;
    Dialogs::warning(this, QStringLiteral("No field selected!"), QStringLiteral("Message Manager"));
    return false;
}

void MessageEditorWindow::previewAsReceived(const QString& message, bool isHtml)
{
    if (!previewListChosen(QString()))
        return;
    mdiList* main = mdiList::instance();
    if (!main || !main->routes().openMessagePreviewWindow)
        return;
    try {
        // Pictures named relative to the message are found beside the file it came from.
        const QString path = windowTitle().section(QStringLiteral(" - "), 1);
        const QString folder =
            path.isEmpty() ? QDir::currentPath() : QFileInfo(path).absolutePath();
        main->routes().openMessagePreviewWindow(this, message, isHtml, itcPreview->currentText(),
                                                folder);
    } catch (const Error& error) {
        Dialogs::warning(this, error.fullText(), QStringLiteral("Message Manager"));
    }
}

bool MessageEditorWindow::previewListChosen(const QString& title)
{
    if (!itcPreview->currentText().isEmpty())
        return true;
    Dialogs::info(this, QStringLiteral("Please select a list before previewing."), title);
    return false;
}

} // namespace corvane
