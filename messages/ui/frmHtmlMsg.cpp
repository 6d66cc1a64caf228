#include "messages/ui/frmHtmlMsg.h"

#include "core/Error.h"
#include "messages/MailTypography.h"
#include "messages/MessageFields.h"
#include "messages/StarterTemplates.h"
#include "messages/modTextFormats.h"
#include "messages/ui/EditCommands.h"
#include "messages/ui/FormatBar.h"
#include "messages/ui/HtmlToolbar.h"
#include "messages/ui/ImageAndColour.h"
#include "messages/ui/LinkFields.h"
#include "messages/ui/MessageMenuPanel.h"
#include "messages/ui/RichTextControl.h"
#include "messages/ui/RichTextTables.h"
#include "messages/ui/SpellHighlighter.h"
#include "messages/ui/frmData.h"
#include "messages/ui/frmInsertHyper.h"
#include "messages/ui/frmInsertTable.h"
#include "messages/ui/frmTableProperties.h"
#include "quillet/Text.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowToolbox.h"
#include "shell/ui/mdiList.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QMenu>
#include <QPushButton>
#include <QTextCursor>
#include <QTextTable>
#include <QUrl>

#include <functional>
#include <map>

namespace corvane {
namespace {

const QString Caption = QStringLiteral("HTML");
const QString ViewSource = QStringLiteral("View HTML Source");
// Both view captions double as state: showsSource compares the button's text with this one, so the
// two must stay different.
const QString ViewRendered = QStringLiteral("View HTML");
const QString HtmlOpenFilter = QStringLiteral("HTML Files (*.html);;HTM Files (*.htm)");
// Also given to withFilterExtension when saving, so its patterns matter beyond the dialog.
const QString HtmlSaveFilter = QStringLiteral("HTML File (*.html);;HTM File (*.htm)");

// Keeps the document's "changed" state across a step that reloads it (switching views).
class KeepModified
{
public:
    // Reads the flag at once, so the object must be created before the first step that alters the
    // document.
    explicit KeepModified(RichTextControl& control)
        : m_control(control)
        , m_modified(control.isModified())
    {
    }
    // Runs at the end of the scope, after the reload, and so overrides whatever changed state the
    // reload left.
    ~KeepModified() { m_control.document()->setModified(m_modified); }
    KeepModified(const KeepModified&) = delete;
    KeepModified& operator=(const KeepModified&) = delete;

private:
    // Held by reference: the control must outlive this object.
    RichTextControl& m_control;
    bool m_modified;
};

} // namespace

frmHtmlMsg::frmHtmlMsg(QWidget* parent)
    : MessageEditorWindow(QStringLiteral("frmHtmlMsg"), Caption, parent)
{
    Toolbar1 = new HtmlToolbar(this);
    column()->addWidget(Toolbar1);
    butbar = new FormatBar(this);
    column()->addWidget(butbar);
    picMenu = buildMenuPanel();
    column()->addWidget(picMenu);
    addDocument();
    // Text is written in the face and size the copies are sent in (see MailTypography), so
    // the editor shows what its readers will see.
    QFont mailFace(QString::fromLatin1(MailTypography::DefaultFamily));
    mailFace.setPointSizeF(MailTypography::DefaultPixelSize * 0.75);
    txMSG->setFont(mailFace);
    txMSG->document()->setDefaultFont(mailFace);
    // The format bar follows the editor too.
    butbar->attach(txMSG);
    for (const int option : {52, 38, 37})
        txMSG->OptionFlag(option, true);
    LinkFields::TypeOutsideLinks(*txMSG);
    connectControls();
    connectShared();
    Toolbar1->button(QStringLiteral("grid"))->setChecked(txMSG->ShowGridLines());
    refreshCaretButtons();
}

frmHtmlMsg::~frmHtmlMsg() = default;

QSize frmHtmlMsg::sizeHint() const
{
    return {WindowToolbox::px(11400), WindowToolbox::px(8400)};
}

QFrame* frmHtmlMsg::buildMenuPanel()
{
    QFrame* panel = MessageMenuPanel::build(
        this, {&lblField, &lblPreview, &itcField, &itcPreview},
        {{&cmdNew, "cmdNew", "New"},
         {&cmdTemplates, "cmdTemplates", "New from template…"},
         {&cmdInsert, "cmdInsert", "Insert Field"},
         {&cmdPreview, "cmdPreview", "View HTML Source"}},
        {{&cmdLoad, "cmdLoad", "Load HTML"},
         {&cmdSave, "cmdSave", "Save Message"},
         {&cmdPreviewList, "cmdPreviewList", "Preview"},
         {&cmdSpell, "cmdSpell", "Spell Check"},
         {&cmdSaveTemp, "cmdSaveTemp", "Save Template"},
         {&cmdPreviewReceived, "cmdPreviewReceived", "Preview as received"}});
    return panel;
}

void frmHtmlMsg::connectControls()
{
    connect(cmdLoad, &QPushButton::clicked, this, &frmHtmlMsg::loadMessage);
    // The starter templates, next to New: each opens as a new message.
    auto* templates = new QMenu(cmdTemplates);
    templates->setObjectName(QStringLiteral("mnuTemplates"));
    for (const StarterTemplates::Template& starter : StarterTemplates::all()) {
        QAction* choice = templates->addAction(starter.caption);
        choice->setProperty("key", QStringLiteral("template-") + starter.key);
        connect(choice, &QAction::triggered, this,
                [this, key = starter.key] { newFromTemplate(key); });
    }
    cmdTemplates->setMenu(templates);
    connect(cmdInsert, &QPushButton::clicked, this, &frmHtmlMsg::onInsertFieldClicked);
    connect(cmdPreviewReceived, &QPushButton::clicked, this,
            [this] { previewAsReceived(QString::fromUtf8(messageHtml()), true); });
    connect(cmdPreview, &QPushButton::clicked, this, &frmHtmlMsg::onViewSourceClicked);
    connect(cmdPreviewList, &QPushButton::clicked, this, &frmHtmlMsg::onPreviewClicked);
    connect(Toolbar1, &HtmlToolbar::buttonPressed, this, &frmHtmlMsg::buttonCommand);
    connect(Toolbar1, &HtmlToolbar::entryChosen, this, &frmHtmlMsg::entryCommand);
    connect(Toolbar1, &HtmlToolbar::dropDownOpened, this, &frmHtmlMsg::dropDownOpened);
    connect(txMSG, &QTextEdit::cursorPositionChanged, this, &frmHtmlMsg::refreshCaretButtons);

    // The right button shows the Edit menu (headed by spelling suggestions when a dictionary
    // is installed).
    txMSG->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(txMSG, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        std::unique_ptr<QMenu> menu(editPopup());
        menu->exec(txMSG->viewport()->mapToGlobal(pos));
    });
    SpellHighlighter::attach(*txMSG, [this] { return editPopup(); });

    // Find and Replace keys of the document (the others are the editing area's own).
    const auto key = [this](const QKeySequence& sequence, const QString& command) {
        auto* action = new QAction(txMSG);
        action->setShortcut(sequence);
        action->setShortcutContext(Qt::WidgetShortcut);
        connect(action, &QAction::triggered, this,
                [this, command] { EditCommands::run(*txMSG, command); });
        txMSG->addAction(action);
    };
    key(QKeySequence(QStringLiteral("Ctrl+F")), QStringLiteral("find"));
    key(QKeySequence(QStringLiteral("Ctrl+H")), QStringLiteral("replace"));
    // The format bar's toggles answer the usual keys (its buttons keep their checked state).
    for (const auto& [sequence, toggle] :
         {std::pair{QKeySequence::Bold, butbar->actBold},
          std::pair{QKeySequence::Italic, butbar->actItalic},
          std::pair{QKeySequence::Underline, butbar->actUnderline}}) {
        auto* action = new QAction(txMSG);
        action->setShortcut(sequence);
        action->setShortcutContext(Qt::WidgetShortcut);
        connect(action, &QAction::triggered, toggle, &QAction::trigger);
        txMSG->addAction(action);
    }
}

void frmHtmlMsg::buttonCommand(const QString& key)
{
    static const std::map<QString, std::function<void(frmHtmlMsg&)>> commands{
        {QStringLiteral("new"), [](frmHtmlMsg& w) { w.newMessage(); }},
        {QStringLiteral("open"), [](frmHtmlMsg& w) { w.loadMessage(); }},
        {QStringLiteral("save"), [](frmHtmlMsg& w) { w.saveMessage(); }},
        {QStringLiteral("link"), [](frmHtmlMsg& w) { w.insertHyperlink(); }},
        {QStringLiteral("unlink"),
         [](frmHtmlMsg& w) {
             LinkFields::RemoveField(*w.txMSG);
             w.refreshCaretButtons();
         }},
        {QStringLiteral("grid"),
         [](frmHtmlMsg& w) {
             w.txMSG->setShowGridLines(!w.txMSG->ShowGridLines());
             w.Toolbar1->button(QStringLiteral("grid"))->setChecked(w.txMSG->ShowGridLines());
         }},
        {QStringLiteral("property"), [](frmHtmlMsg& w) { w.tableProperties(); }},
    };
    const auto it = commands.find(key);
    if (it == commands.end())
        return; // the face of a drop-down button does nothing
    try {
        it->second(*this);
    } catch (const Error&) {
        // A toolbar command that fails simply stops.
    }
}

void frmHtmlMsg::entryCommand(const QString& key)
{
    static const std::map<QString, std::function<void(frmHtmlMsg&)>> commands{
        {QStringLiteral("table"),
         [](frmHtmlMsg& w) {
             auto* dialog = new frmInsertTable(w.txMSG, &w);
             connect(dialog, &QDialog::finished, &w, &frmHtmlMsg::refreshCaretButtons);
             WindowToolbox::openModal(dialog);
         }},
        {QStringLiteral("colleft"),
         [](frmHtmlMsg& w) { RichTextTables::InsertColumn(*w.txMSG, RichTextTables::Before); }},
        {QStringLiteral("colright"),
         [](frmHtmlMsg& w) { RichTextTables::InsertColumn(*w.txMSG, RichTextTables::After); }},
        {QStringLiteral("rowabove"),
         [](frmHtmlMsg& w) { RichTextTables::InsertRows(*w.txMSG, RichTextTables::Before, 1); }},
        {QStringLiteral("rowbelow"),
         [](frmHtmlMsg& w) { RichTextTables::InsertRows(*w.txMSG, RichTextTables::After, 1); }},
        {QStringLiteral("delTable"),
         [](frmHtmlMsg& w) {
             RichTextTables::SelectTable(*w.txMSG);
             RichTextTables::DeleteSelectedRows(*w.txMSG);
             w.refreshCaretButtons();
         }},
        {QStringLiteral("delCol"), [](frmHtmlMsg& w) { RichTextTables::DeleteColumn(*w.txMSG); }},
        {QStringLiteral("delRow"),
         [](frmHtmlMsg& w) { RichTextTables::DeleteSelectedRows(*w.txMSG); }},
        {QStringLiteral("selTable"), [](frmHtmlMsg& w) { RichTextTables::SelectTable(*w.txMSG); }},
        {QStringLiteral("selRow"), [](frmHtmlMsg& w) { RichTextTables::SelectRow(*w.txMSG); }},
        {QStringLiteral("selCell"), [](frmHtmlMsg& w) { RichTextTables::SelectCell(*w.txMSG); }},
        {QStringLiteral("atCurPos"),
         [](frmHtmlMsg& w) {
             ImageAndColour::InsertImage(*w.txMSG, &w, ImageAndColour::Placement::AtCaret);
         }},
        {QStringLiteral("atfixedObj"),
         [](frmHtmlMsg& w) {
             ImageAndColour::InsertImage(*w.txMSG, &w, ImageAndColour::Placement::ParagraphLeft);
         }},
        {QStringLiteral("txtcolour"),
         [](frmHtmlMsg& w) {
             ImageAndColour::ChooseColour(*w.txMSG, &w, ImageAndColour::ColourKind::Text);
         }},
        {QStringLiteral("bgcolour"),
         [](frmHtmlMsg& w) {
             ImageAndColour::ChooseColour(*w.txMSG, &w, ImageAndColour::ColourKind::Background);
         }},
    };
    try {
        if (EditCommands::run(*txMSG, key))
            return;
        if (key.startsWith(QLatin1String("template-"))) {
            newFromTemplate(key.mid(int(sizeof("template-")) - 1));
            return;
        }
        const auto it = commands.find(key);
        if (it != commands.end())
            it->second(*this);
    } catch (const Error&) {
        // A toolbar command that fails simply stops.
    }
}

void frmHtmlMsg::newFromTemplate(const QString& name)
{
    if (!confirmDiscard())
        return;
    // A new message: nothing is saved until the user saves it, so closing asks nothing.
    txMSG->LoadFromData(StarterTemplates::html(name, StarterTemplates::pictureFolder()).toUtf8(),
                        RichTextControl::Html);
    setWindowTitle(Caption);
    txMSG->setFocus();
}

void frmHtmlMsg::dropDownOpened(const QString& key)
{
    // Entries are enabled or greyed as their menu opens, so these states need no upkeep while the
    // user types. The table, delete and select menus share one refresh.
    if (key == QLatin1String("edit"))
        RefreshEditMenu();
    else if (key == QLatin1String("table") || key == QLatin1String("delete") ||
             key == QLatin1String("select"))
        RefreshTableMenus();
}

void frmHtmlMsg::RefreshEditMenu()
{
    // The entries are passed by position: undo, redo, cut, copy, paste. Keep that order.
    EditCommands::refresh(
        {Toolbar1->entry(QStringLiteral("undo")), Toolbar1->entry(QStringLiteral("redo")),
         Toolbar1->entry(QStringLiteral("cut")), Toolbar1->entry(QStringLiteral("copy")),
         Toolbar1->entry(QStringLiteral("paste"))},
        txMSG);
}

void frmHtmlMsg::RefreshTableMenus()
{
    const bool inTable = RichTextTables::TableAtCaret(*txMSG) != 0;
    const auto enable = [this](const char* key, bool on) {
        // The entry is used without a null check, so each key below must name an entry of the
        // toolbar.
        Toolbar1->entry(QString::fromLatin1(key))->setEnabled(on);
    };
    enable("table", RichTextTables::CanInsertTable(*txMSG));
    for (const char* key : {"colleft", "colright"})
        enable(key, RichTextTables::CanInsertColumn(*txMSG));
    for (const char* key : {"rowabove", "rowbelow"})
        enable(key, RichTextTables::CanInsertRows(*txMSG));
    // Deleting a table is carried out as deleting its rows, so both entries depend on the same
    // test.
    for (const char* key : {"delTable", "delRow"})
        enable(key, RichTextTables::CanDeleteRows(*txMSG));
    enable("delCol", RichTextTables::CanDeleteColumn(*txMSG));
    for (const char* key : {"selTable", "selRow", "selCell"})
        enable(key, inTable);
}

QMenu* frmHtmlMsg::editPopup()
{
    // No parent: the caller owns the menu, whether or not this window outlives it.
    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("mnuEditPopup"));
    mdiList* main = mdiList::instance();
    // The main window's Edit menu is preferred. Without a main window, or when it has no such
    // menu, the toolbar's Edit drop-down supplies the entries.
    QMenu* edit = main ? main->menu(QStringLiteral("mnuEdit")) : nullptr;
    if (edit) {
        // Brings the shared actions up to date before they are shown here.
        main->prepareEditMenu();
        // The popup borrows these actions without owning them, so deleting it leaves the Edit menu
        // intact.
        menu->addActions(edit->actions());
    } else {
        // The drop-down may not have been opened since the last change, so its entries are
        // refreshed by hand.
        RefreshEditMenu();
        menu->addActions(Toolbar1->dropDown(QStringLiteral("edit"))->actions());
    }
    return menu;
}

void frmHtmlMsg::refreshCaretButtons()
{
    Toolbar1->button(QStringLiteral("property"))
        ->setEnabled(RichTextTables::TableAtCaret(*txMSG) != 0);
    Toolbar1->button(QStringLiteral("unlink"))
        ->setEnabled(!LinkFields::FieldsAtCaret(*txMSG).isEmpty());
}

// The caption names the view a click would lead to, so "View HTML" means that the source is on
// screen now.
bool frmHtmlMsg::showsSource() const
{
    // The caption without its mnemonic marker says which view is shown.
    return QString(cmdPreview->text()).remove(QLatin1Char('&')) == ViewRendered;
}

// Returns the message as HTML whichever view is on, without touching what the user sees.
QByteArray frmHtmlMsg::messageHtml() const
{
    if (!showsSource())
        return txMSG->SaveToData(RichTextControl::Html);
    // The source as edited, read as HTML and written as the file holds it.
    RichTextControl rendered;
    // Parsing happens in a temporary control, so txMSG keeps its source text and caret. The result
    // is what the control writes after reading the source, not the characters as typed.
    rendered.LoadFromData(txMSG->Text().toUtf8(), RichTextControl::Html);
    return rendered.SaveToData(RichTextControl::Html);
}

void frmHtmlMsg::onInsertFieldClicked()
{
    if (!fieldChosen())
        return;
    txMSG->setSelectionText(MessageFields::token(chosenField()));
    // The click moved the focus to the button; this lets the user type on after the field.
    txMSG->setFocus();
}

void frmHtmlMsg::onViewSourceClicked()
{
    // Switching views rewrites the whole document, yet is no edit by the user. An unchanged
    // message stays unchanged, and a changed one stays marked as such.
    const KeepModified keep(*txMSG);
    if (!showsSource()) {
        // Each branch sets the caption, and the spelling step at the end relies on it through
        // showsSource.
        cmdPreview->setText(ViewRendered);
        // Must be exported before Clear empties the control.
        const QString html = txMSG->ExportText(RichTextControl::Html);
        txMSG->Clear();
        QTextCharFormat plain;
        plain.setFontPointSize(10);
        plain.setForeground(QColor(Qt::black));
        QTextCursor cursor(txMSG->document());
        // insertText puts the tags in as literal characters, where an HTML load would render them.
        // The explicit format keeps the page's own fonts and colours out of the source.
        cursor.insertText(html, plain);
        // The cursor above is separate from the editor's own, which is given the same plain format
        // here.
        txMSG->setCurrentCharFormat(plain);
        txMSG->moveCursor(QTextCursor::Start);
    } else {
        cmdPreview->setText(ViewSource);
        // Copied out before Clear, as the edited source exists nowhere else.
        const QString source = txMSG->Text();
        txMSG->Clear();
        txMSG->LoadFromData(source.toUtf8(), RichTextControl::Html);
    }
    // Tags and style rules are not words: the source view checks only the page's text.
    if (SpellHighlighter* spelling = SpellHighlighter::of(*txMSG))
        spelling->setReadingMarkup(showsSource());
}

void frmHtmlMsg::loadMessage()
{
    // Asked before the file dialog opens, so a refusal costs the user no further step.
    if (!confirmDiscard())
        return;
    const QString path =
        Dialogs::instance().openFile(this, QStringLiteral("Open"), QString(), HtmlOpenFilter);
    if (path.isEmpty())
        return;
    quillet::Text file;
    if (!file.FileLoad(path.toStdString()))
        return; // a file that cannot be read leaves everything as it was
    QCoreApplication::processEvents();
    // Pictures named relative to the message are found beside it.
    txMSG->document()->setBaseUrl(
        QUrl::fromLocalFile(QFileInfo(path).absolutePath() + QLatin1Char('/')));
    // The base URL has to be set before this load. Its closing slash matters: "pic.png" against
    // "/mail/june/" is "/mail/june/pic.png", but against "/mail/june" it would be "/mail/pic.png".
    txMSG->LoadFromData(QByteArray::fromStdString(file.Data()), RichTextControl::Html);
    setWindowTitle(QStringLiteral("TEXT - ") + path);
}

bool frmHtmlMsg::saveMessage()
{
    // A name typed without an extension is saved as an .html file, which the broadcast's
    // message picker lists.
    const QString path = Dialogs::withFilterExtension(
        Dialogs::instance().saveFile(this, QStringLiteral("Save As"), QString(), HtmlSaveFilter),
        HtmlSaveFilter);
    // An empty path, as after a cancelled dialog, ends here before any file is touched.
    if (path.isEmpty())
        return false;
    // Saving reports nothing: a file that cannot be written simply stays unwritten.
    try {
        QFile::remove(path);
        modTextFormats::writeFrom(path, 0, messageHtml());
        // Reached only when the write raised no Error, so after a failed save the document still
        // counts as changed.
        txMSG->document()->setModified(false);
        return true;
    } catch (const Error&) {
        return false;
    }
}

void frmHtmlMsg::onPreviewClicked()
{
    if (!previewListChosen(QString()))
        return;
    if (!showsSource()) {
        // The rendered view can be passed as it is, because showPreview takes its own HTML copy.
        frmData::showPreview(this, frmData::Html, itcPreview->currentText(), *txMSG);
        return;
    }
    // showPreview asks the editor it is given for toHtml. From the source view that would yield
    // the tags as visible text, so a temporary control holding the rendered page stands in for
    // txMSG.
    RichTextControl rendered;
    rendered.LoadFromData(messageHtml(), RichTextControl::Html);
    frmData::showPreview(this, frmData::Html, itcPreview->currentText(), rendered);
}

void frmHtmlMsg::insertHyperlink()
{
    WindowToolbox::openModal(new frmInsertHyper(txMSG, this));
}

void frmHtmlMsg::tableProperties()
{
    // Null when the caret is outside a table, and then no dialog opens. In nested tables this is
    // the innermost one.
    QTextTable* table = txMSG->textCursor().currentTable();
    if (table)
        WindowToolbox::openModal(new frmTableProperties(table, this));
}

} // namespace corvane
