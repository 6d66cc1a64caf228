/*
 * Shows the header boxes of a broadcast message above a read-only view of its file; OK either adds
 * a new entry or updates the header of an existing one. The constructor's mode decides which, and
 * m_viewMode carries the choice to loadEntry() and ok(). The constructor builds and connects the
 * widgets, fills the boxes, then loads the file. After that the boxes hold the working state:
 * attach() and insertField() write into them, and ok() reads them back once takeSenderName() has
 * settled the sender box. Closing runs done(), which also closes the windows that led here.
 */
#include "broadcast/ui/frmBroadMsg.h"

#include "broadcast/AccountService.h"
#include "broadcast/EntryService.h"
#include "broadcast/SenderName.h"
#include "broadcast/ui/frmBroDelAcc.h"
#include "broadcast/ui/frmBroadAddMsg.h"
#include "broadcast/ui/frmBroadSelDelAcc.h"
#include "core/Error.h"
#include "datastore/Statement.h"
#include "lists/MemberColumns.h"
#include "messages/ui/RichTextControl.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowToolbox.h"
#include "shell/ui/listMgr_UI.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

// buildHeader() has to run before the connects, which use the combo and buttons it creates, and
// before loadEntry(), which fills its boxes.
frmBroadMsg::frmBroadMsg(Mode mode, const BroadcastEntry& entry, QWidget* parent)
    : QDialog(parent)
    , m_entry(entry)
    , m_viewMode(mode == Mode::View)
{
    setObjectName(QStringLiteral("frmBroadMsg"));
    setWindowTitle(QStringLiteral(" Add a message for broadcasting"));
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildHeader());
    txMSG = new RichTextControl(this);
    txMSG->setObjectName(QStringLiteral("txMSG"));
    txMSG->setReadOnly(true);
    layout->addWidget(txMSG, 1);
    auto* bottom = new QHBoxLayout;
    cmdCancel = WindowToolbox::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);
    lblNote =
        new QLabel(QStringLiteral("Add this message to the group for broadcasting later"), this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    cmdOK = WindowToolbox::button(QStringLiteral("cmdOK"), QStringLiteral("OK"), this);
    cmdOK->setDefault(true); // Enter in a header box adds the message
    bottom->addWidget(cmdCancel);
    bottom->addStretch();
    bottom->addWidget(lblNote);
    bottom->addWidget(cmdOK);
    layout->addLayout(bottom);
    resize(640, 600);
    listMgr_UI::attachFocusHighlight(this);

    // Index -1 means that no field is chosen, so both insert buttons work only while the combo
    // shows one.
    connect(itcField, &QComboBox::currentIndexChanged, this, [this](int index) {
        cmdInsert->setEnabled(index >= 0);
        cmdInsert2->setEnabled(index >= 0);
    });
    connect(cmdInsert, &QPushButton::pressed, this, [this] { insertField(txtTO); });
    connect(cmdInsert2, &QPushButton::clicked, this, [this] { insertField(txtSubject); });
    connect(cmdAttach, &QPushButton::clicked, this,
            WindowToolbox::guarded(
                this, [this] { attach(); }, QStringLiteral("Message")));
    connect(cmdOK, &QPushButton::clicked, this,
            WindowToolbox::guarded(
                this, [this] { ok(); }, QStringLiteral("Message")));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);

    // An Error leaving the constructor would keep the window from opening at all. Caught here, it
    // is shown and the file is still loaded from m_entry.
    try {
        loadEntry();
    } catch (const Error& error) {
        Dialogs::warning(this, error.fullText(), QStringLiteral("Message"));
    }
    for (int flag : {52, 38, 37})
        txMSG->OptionFlag(flag, true);
    // The name comes from the entry the window was opened with, not from the record loadEntry()
    // reads. The box is disabled for the user, yet ok() still takes its text as the entry's
    // filename.
    txtFileName->setText(m_entry.filename);
    LoadMessageFile(m_entry.filename);
}

QWidget* frmBroadMsg::buildHeader()
{
    auto* panel = new QWidget(this);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    txtFrom = WindowToolbox::lineEdit(QStringLiteral("txtFrom"), panel);
    txtTO = WindowToolbox::lineEdit(QStringLiteral("txtTO"), panel);
    txtSubject = WindowToolbox::lineEdit(QStringLiteral("txtSubject"), panel);
    txtFileName = WindowToolbox::lineEdit(QStringLiteral("txtFileName"), panel);
    txtFileName->setEnabled(false);
    txtAttach = new QPlainTextEdit(panel);
    txtAttach->setObjectName(QStringLiteral("txtAttach"));
    // Read-only stops typing, not changes made by code: the lines come from loadEntry() and
    // attach(), one path to a line.
    txtAttach->setReadOnly(true);
    txtAttach->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtAttach->setFixedHeight(64);
    cmdAttach = WindowToolbox::button(QStringLiteral("cmdAttach"), QStringLiteral("..."), panel);
    cmdAttach->setFixedWidth(32);
    // The account gives the sender's address; this box only the name shown beside it.
    grid->addWidget(new QLabel(QStringLiteral("From (name):"), panel), 0, 0);
    txtFrom->setPlaceholderText(QStringLiteral("Name recipients see"));
    grid->addWidget(txtFrom, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("To:"), panel), 1, 0);
    grid->addWidget(txtTO, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Subject:"), panel), 2, 0);
    grid->addWidget(txtSubject, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Attachments:"), panel), 3, 0, 1, 3);
    grid->addWidget(txtAttach, 4, 0, 1, 2);
    grid->addWidget(cmdAttach, 4, 2, Qt::AlignTop);
    grid->addWidget(new QLabel(QStringLiteral("File Name:"), panel), 5, 0);
    grid->addWidget(txtFileName, 5, 1, 1, 2);
    row->addLayout(grid, 1);

    auto* frame = new QGroupBox(QStringLiteral("Insert Field"), panel);
    frame->setObjectName(QStringLiteral("fraField"));
    auto* frameLayout = new QVBoxLayout(frame);
    auto* note = new QLabel(QStringLiteral("You can personalized this message by selecting a field "
                                           "to insert into the \"To:\" and \"Subject:\" field"),
                            frame);
    note->setWordWrap(true);
    frameLayout->addWidget(note);
    itcField = new QComboBox(frame);
    itcField->setObjectName(QStringLiteral("itcField"));
    frameLayout->addWidget(itcField);
    auto* buttons = new QHBoxLayout;
    cmdInsert = WindowToolbox::button(QStringLiteral("cmdInsert"), QStringLiteral("To:"), frame);
    cmdInsert2 =
        WindowToolbox::button(QStringLiteral("cmdInsert2"), QStringLiteral("Subject:"), frame);
    // The buttons take no focus, so the caret and selection of the boxes stay where they are.
    cmdInsert->setFocusPolicy(Qt::NoFocus);
    cmdInsert2->setFocusPolicy(Qt::NoFocus);
    // Set by hand because loadEntry() fills the combo with its signals blocked, so the index
    // handler does not run for the initial state of no choice.
    cmdInsert->setEnabled(false);
    cmdInsert2->setEnabled(false);
    buttons->addWidget(cmdInsert);
    buttons->addWidget(cmdInsert2);
    frameLayout->addLayout(buttons);
    frame->setFixedWidth(220);
    row->addWidget(frame);
    return panel;
}

// Fills the field combo in both modes, then the boxes. A new message gets just a default
// recipient; an existing one is read again by its key, so the header shows what is stored now.
// When the key finds nothing, the header boxes stay blank.
void frmBroadMsg::loadEntry()
{
    {
        // Adding items to an empty combo makes the first one current. Blocking the signal keeps
        // that passing choice from reaching the insert buttons before the index goes back to -1.
        const QSignalBlocker block(itcField);
        itcField->addItems(MemberColumns::names());
        itcField->setCurrentIndex(-1);
    }
    if (!m_viewMode) {
        // Every copy goes to the member's name and address; the box starts with the name.
        txtTO->setText(QStringLiteral("<<FirstName>> <<LastName>>"));
        return;
    }
    lblNote->setText(QStringLiteral("Click 'OK' to save"));
    BroadcastEntry entry;
    if (!EntryService::find(m_entry.key(), entry))
        return;
    txtFrom->setText(entry.originator);
    txtTO->setText(entry.to);
    txtSubject->setText(entry.subject);
    // The box gets bare line feeds, the separator attachmentText() splits on when the header is
    // saved.
    if (!entry.attachment.isEmpty())
        txtAttach->setPlainText(
            QString(entry.attachment).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// Picks the format from the last letters of the path, case-sensitively: "page.html" matches the
// first test, while "page.htm" ends in ".htm" there and is caught by the last one.
void frmBroadMsg::LoadMessageFile(const QString& path)
{
    int format = 0;
    if (path.right(4) == QLatin1String("html"))
        format = RichTextControl::Html;
    else if (path.right(3) == QLatin1String("txt"))
        format = RichTextControl::PlainText;
    else if (path.right(3) == QLatin1String("htm"))
        format = RichTextControl::Html;
    // 0 stands for "no ending matched", which relies on both format constants being non-zero. The
    // window stays usable after the notice; just the viewer is left as it was.
    if (format == 0) {
        Dialogs::critical(this, QStringLiteral("Unsupported file format."),
                          QStringLiteral("Error."));
        return;
    }
    // A file that cannot be read leaves the viewer empty.
    if (!txMSG->Load(path, format))
        txMSG->Clear();
}

void frmBroadMsg::insertField(QLineEdit* box)
{
    if (itcField->currentIndex() < 0)
        return;
    // insert() replaces any selected text, otherwise it writes at the caret. With FirstName chosen
    // it adds "<<FirstName>> ", the blank separating it from what follows.
    box->insert(QStringLiteral("<<%1>> ").arg(itcField->currentText()));
}

void frmBroadMsg::attach()
{
    if (!EntryService::canAttachMore(m_attached)) {
        Dialogs::info(this, QStringLiteral("You are allowed to attach a maximum of 3 files only."),
                      QStringLiteral("Information"));
        return;
    }
    const QString path = Dialogs::instance().openFile(
        this, QStringLiteral("Open"), QString(),
        QStringLiteral("HTML (*.html);;HTM File (*.htm);;TEXT File (*.txt);;JPEG File (*.jpg);;"
                       "All Files (*)"));
    // A cancelled file dialog gives an empty path and must not use up one of the allowed
    // attachments.
    if (path.isEmpty())
        return;
    QTextCursor cursor = txtAttach->textCursor();
    // The line feed ends each path, so the next one inserted at the caret starts on its own line.
    cursor.insertText(path + QLatin1Char('\n'));
    txtAttach->setTextCursor(cursor);
    ++m_attached;
}

// Turns the box back into the stored form, leaving the separator to
// EntryService::appendAttachment(). The box text "a.txt\nb.txt\n" splits into "a.txt", "b.txt" and
// an empty piece, which is skipped; an empty box gives an empty string.
QString frmBroadMsg::attachmentText() const
{
    QString text;
    for (const QString& line : txtAttach->toPlainText().split(QLatin1Char('\n'))) {
        if (!line.isEmpty())
            text = EntryService::appendAttachment(text, line);
    }
    return text;
}

// Trims the end only, so leading blanks stay: "Hello <<FirstName>> " becomes "Hello
// <<FirstName>>", and a subject of nothing but blanks becomes empty.
QString frmBroadMsg::subject() const
{
    // A field inserted last leaves its blank behind; a subject line never ends in one.
    QString text = txtSubject->text();
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

// Every early return leaves the window open with the typed text in place, so the user can correct
// it and press OK again.
void frmBroadMsg::ok()
{
    // Just the sender and recipient boxes are checked here; the subject is not part of this test.
    if (!EntryService::headerComplete(txtFrom->text(), txtTO->text())) {
        Dialogs::warning(this, QStringLiteral("Please complete the fields before continuing."),
                         QStringLiteral("Incomplete Fields"));
        return;
    }
    // Must come before the boxes are read below, because it may rewrite txtFrom to the bare name
    // that is then stored.
    if (!takeSenderName())
        return;
    if (m_viewMode) {
        // The key is that of the entry the window was opened with, so the edited header goes back
        // to the same record.
        EntryService::updateHeader(m_entry.key(), {txtFrom->text(), txtTO->text(), subject(),
                                                   attachmentText(), txtFileName->text()});
        Dialogs::info(this, QStringLiteral("Message updated."), QStringLiteral("Message."));
    } else {
        BroadcastEntry entry;
        // Group, list, message and account were settled before this window opened and are carried
        // over; the remaining fields come from the boxes.
        entry.group = m_entry.group;
        entry.list = m_entry.list;
        entry.message = m_entry.message;
        entry.deliveryAccount = m_entry.deliveryAccount;
        entry.originator = txtFrom->text();
        entry.to = txtTO->text();
        entry.subject = subject();
        entry.attachment = attachmentText();
        entry.filename = txtFileName->text();
        const EntryService::AddOutcome outcome = EntryService::addMessage(entry);
        if (outcome != EntryService::AddOutcome::Added) {
            Dialogs::warning(this, EntryService::outcomeMessage(outcome),
                             QStringLiteral("Message"));
            return;
        }
        Dialogs::info(this,
                      QStringLiteral("Message has been successfully added into the %1 list.")
                          .arg(m_entry.list),
                      QStringLiteral("Message"));
    }
    // QDialog answers close() on a visible window with reject(), so OK ends in done() with the
    // same result code as Cancel. A caller cannot tell the two apart by that code.
    close();
}

// Lets the user type an address beside the name but keeps only the name in the box. Text without
// an address passes unchanged; false means a problem was shown and ok() must stop.
bool frmBroadMsg::takeSenderName()
{
    const SenderName typed = SenderName::split(txtFrom->text());
    if (typed.address.isEmpty())
        return true;
    const std::optional<DeliveryAccount> account = AccountService::find(m_entry.deliveryAccount);
    // When the account is not found there is nothing to hold the typed address against, so it is
    // compared with itself.
    const QString problem = typed.problem(account ? account->from : typed.address);
    if (!problem.isEmpty()) {
        Dialogs::warning(this, problem, QStringLiteral("Message"));
        txtFrom->setFocus();
        return false;
    }
    txtFrom->setText(typed.name);
    return true;
}

// Cancel, Esc and a finished OK all pass through here, in both modes, so the cleanup below belongs
// here rather than in ok().
void frmBroadMsg::done(int result)
{
    QDialog::done(result);
    // The header window ends the whole add-message flow.
    WindowToolbox::closeOpen<frmBroDelAcc>();
    WindowToolbox::closeOpen<frmBroadSelDelAcc>();
    WindowToolbox::closeOpen<frmBroadAddMsg>();
}

} // namespace corvane
