// The typical broadcast, from an empty program to the copies at the mail server, through the
// windows: a list typed into the list editor, a group with a new delivery account (STARTTLS and
// login), the list and a message with merge fields and an attachment added in the broadcast
// manager, and "Send this message" in the broadcast status window.
#include "broadcast/ui/frmBroDelAcc.h"
#include "broadcast/ui/frmBroadAddLst.h"
#include "broadcast/ui/frmBroadAddMsg.h"
#include "broadcast/ui/frmBroadGrp.h"
#include "broadcast/ui/frmBroadMgr.h"
#include "broadcast/ui/frmBroadMsg.h"
#include "broadcast/ui/frmBroadSelDelAcc.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "lists/MemberColumns.h"
#include "lists/ui/frmCreate.h"
#include "lists/ui/frmITGList.h"
#include "run/ui/frmBroadStatus.h"
#include "shell/ui/WindowToolbox.h"
#include "shell/ui/mdiList.h"
#include "support/SmtpTestServer.h"
#include "support/TestHome.h"
#include "support/ui/AppHarness.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Pending events are processed before the lookup, so a window whose opening was only queued by the
// last click exists by the time it is asked for. The result may be null, which is why the callers
// assert it before they use a control.
template <class T> T* openWindow()
{
    QCoreApplication::processEvents();
    return WindowToolbox::openWindow<T>();
}

// Presses a button as a user would and lets the application react before the next step. A null or
// disabled button fails here with its name, because Qt drops a mouse click on a disabled widget
// and the test would otherwise break later, at a window that did not open. It returns void since
// the ASSERT macros can leave only a void function.
void click(QPushButton* button)
{
    ASSERT_TRUE(button && button->isEnabled())
        << (button ? button->objectName().toStdString() : std::string("no button"));
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
}

// The file goes into the scratch folder that the message picker is later pointed at, so the name
// passed here is the name to look for in the picker. The QFile is closed by its destructor on
// return, so the bytes are on disk before a caller uses the path.
QString scratchFile(const QString& name, const QByteArray& bytes)
{
    const QString path = TestHome::scratchFolder() + "/" + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// Each member must hold three strings in the order address, first name, last name; an empty string
// is fine for a name that is missing.
void typeMembers(frmITGList* editor, const QList<QStringList>& members)
{
    // Add New starts the first row; Enter on a row with a valid address starts the next.
    click(editor->cmdAddField);
    for (const QStringList& member : members) {
        // The address of the element tells the first member from the others, which works because
        // the loop variable is a reference into the list. With three members Return is pressed
        // twice, each time on a row that is already filled.
        if (&member != &members.first())
            QTest::keyClick(editor->itGrid1, Qt::Key_Return);
        QAbstractItemModel* model = editor->itGrid1->model();
        // The row to fill is the last one, and it is worked out again on each pass because Return
        // has added a row since. With three rows in the model the index is 2.
        const int row = model->rowCount() - 1;
        model->setData(model->index(row, MemberColumns::EmailAdd), member[0]);
        model->setData(model->index(row, MemberColumns::FirstName), member[1]);
        model->setData(model->index(row, MemberColumns::LastName), member[2]);
    }
}

// Goes from the group window into the account wizard and through its pages in order, since each
// page's fields are filled before its own button is clicked. The names Club and Office given here
// are the ones the test later looks up.
void createGroupAndAccount(AppHarness& app, const SmtpTestServer& server)
{
    ASSERT_TRUE(app.trigger("mnuCreateGrp"));
    frmBroadGrp* group = openWindow<frmBroadGrp>();
    ASSERT_TRUE(group);
    group->txtbroadName->setText("Club");
    click(group->cmdNext);
    // Next in the group window leads to the account wizard, so the wizard can be fetched only
    // after that click.
    frmBroDelAcc* wizard = openWindow<frmBroDelAcc>();
    ASSERT_TRUE(wizard);
    wizard->txtName->setText("Office");
    wizard->txtDesc->setText("The club's mail server");
    click(wizard->cmdNext);
    wizard->txtFrom->setText("news@club.example");
    wizard->txtReply->setText("secretary@club.example");
    click(wizard->cmdNext2);
    wizard->txtSMTP->setText("127.0.0.1");
    // The login typed here has to equal the user and password in the server's options, as the
    // received copies are later checked for that login.
    wizard->chkAuthen->setChecked(true);
    wizard->txtUser->setText("club");
    wizard->txtPass->setText("s3cret pass");
    click(wizard->cmdNext3);
    // The port is read from the running server, so it must be listening before the account is
    // created.
    wizard->txtSMTPPort->setText(QString::number(server.port()));
    wizard->txtTimeOut->setText("20");
    wizard->chkTimeDelay->setChecked(true);
    click(wizard->cmdOK);
}

// The list has to be added first, because the message is then added from that list's row. Every
// window is fetched after the click or menu action that leads to it.
void addListAndMessage(frmBroadMgr* manager, const QString& attachment)
{
    manager->rightClickCell(0, 1, QPoint());
    // The popup menu is hidden and its action triggered directly, so no mouse position inside the
    // menu is needed.
    manager->mnuList->hide();
    manager->mnuAddList->trigger();
    frmBroadAddLst* lists = openWindow<frmBroadAddLst>();
    ASSERT_TRUE(lists);
    const QList<QListWidgetItem*> friends = lists->lstName->findItems("Friends", Qt::MatchExactly);
    // Exactly one match proves that the list made in the editor is offered here, and keeps first()
    // from being called on an empty result.
    ASSERT_EQ(friends.size(), 1);
    lists->lstName->setCurrentItem(friends.first());
    click(lists->cmdOK);

    manager->rightClickCell(1, 3, QPoint());
    manager->mnuMsg->hide();
    manager->mnuAddMsg->trigger();
    frmBroadAddMsg* picker = openWindow<frmBroadAddMsg>();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(picker->setFolder(TestHome::scratchFolder()));
    const QList<QListWidgetItem*> file = picker->File1->findItems("news.html", Qt::MatchExactly);
    ASSERT_EQ(file.size(), 1);
    picker->File1->setCurrentItem(file.first());
    click(picker->cmdNext);
    frmBroadSelDelAcc* accounts = openWindow<frmBroadSelDelAcc>();
    ASSERT_TRUE(accounts);
    // The account is taken by position: the test has created a single one, so it is row 0.
    accounts->lstName->setCurrentRow(0);
    // In this window cmdBack is the button that leads on to the message header, not back to the
    // file picker.
    click(accounts->cmdBack);
    frmBroadMsg* header = openWindow<frmBroadMsg>();
    ASSERT_TRUE(header);
    header->txtFrom->setText("Club News");
    header->txtTO->setText("<<FirstName>> <<LastName>>");
    header->txtSubject->setText("News for <<FirstName>>");
    // The path is handed over before the click, because the file dialog asks for it while the
    // click is still being handled.
    ScriptedDialogs::get().choosePath(attachment);
    click(header->cmdAttach);
    click(header->cmdOK);
}

} // namespace

TEST(EndToEnd, TypicalBroadcastThroughTheWindows)
{
    SmtpTestServer::Options tls;
    tls.security = SmtpTestServer::Security::StartTls;
    tls.user = "club";
    tls.password = "s3cret pass";
    SmtpTestServer server(tls);
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    // The certificate is made acceptable before anything connects, since the account's STARTTLS
    // handshake depends on it.
    server.trustCertificate();
    // The merge fields are written with escaped angle brackets, as HTML needs them. The check for
    // "Dear Ann" at the end therefore also covers fields found in their escaped form.
    scratchFile("news.html", "<html><body><p>Dear &lt;&lt;FirstName&gt;&gt;,</p>"
                             "<p>your address is &lt;&lt;EmailAdd&gt;&gt;.</p></body></html>");
    const QString attachment = scratchFile("programme.pdf", "%PDF-1.4 the club's programme");

    AppHarness app;
    // 1. A list, filled in the list editor.
    ASSERT_TRUE(app.trigger("mnuCreate"));
    frmCreate* create = app.find<frmCreate>("frmCreate");
    ASSERT_TRUE(create);
    create->txtListName->setText("Friends");
    click(create->cmdOK);
    frmITGList* editor = app.main().owned<frmITGList>();
    ASSERT_TRUE(editor);
    typeMembers(
        editor,
        {{"ann@x.org", "Ann", "Lee"}, {"bob@x.org", "Bob", "Stone"}, {"cy@x.org", "Cy", ""}});
    editor->close();
    // The members are counted in the database after the editor has closed, so this tests what was
    // stored and not what the grid shows.
    ASSERT_EQ(Connections_DB::gConnection()
                  .scalar("SELECT count(*) FROM Emails WHERE List_ID='Friends'")
                  .toInt(),
              3);

    // 2. A group and its delivery account.
    createGroupAndAccount(app, server);
    ASSERT_TRUE(AccountService::exists("Office"));

    // 3. The list and the message in the broadcast manager.
    ASSERT_TRUE(app.trigger("mnuBroadcast"));
    frmBroadMgr* manager = app.main().owned<frmBroadMgr>();
    ASSERT_TRUE(manager);
    ASSERT_TRUE(manager->showGroup("Club"));
    manager->LoadEntries();
    addListAndMessage(manager, attachment);
    BroadcastEntry entry;
    ASSERT_TRUE(EntryService::find({"Club", "Friends", "news.html"}, entry));

    // 4. "Send this message": the status window opens modally; start it and wait.
    QStringList logLines;
    bool sawWindow = false;
    // The trigger below does not return while the modal window is open, so the steps inside it are
    // queued beforehand and run from that window's own event loop. If no status window is active
    // when the timer fires, the lambda returns and sawWindow stays false, which the assertion
    // after the trigger reports.
    QTimer::singleShot(0, [&] {
        auto* status = qobject_cast<frmBroadStatus*>(QApplication::activeModalWidget());
        if (!status)
            return;
        sawWindow = true;
        click(status->cmdSend);
        // The wait keeps processing events, so the run can progress and the window can update
        // while the test stands here, for up to 60 seconds.
        EXPECT_TRUE(QTest::qWaitFor([status] { return !status->engine()->isRunning(); }, 60000));
        // The log is copied out before Exit is clicked, so the later checks do not depend on the
        // window still existing.
        for (int i = 0; i < status->lstLog->count(); ++i)
            logLines << status->lstLog->item(i)->text();
        EXPECT_EQ(status->txtSentTotal->text(), "3");
        click(status->cmdExit);
    });
    manager->LoadEntries();
    // The message was added from the list's row 1 and now stands in row 2, below it, once the
    // entries are loaded again.
    manager->rightClickCell(2, 3, QPoint());
    manager->mnuMsg->hide();
    ASSERT_TRUE(manager->mnuSend->isEnabled());
    manager->mnuSend->trigger();
    ASSERT_TRUE(sawWindow);

    // One correct personal copy per member at the server.
    const auto messages = server.messages();
    ASSERT_EQ(messages.size(), 3);
    // Each row holds the envelope recipient, the first name and the To header. The third member
    // has no last name, so "<<FirstName>> <<LastName>>" must become "Cy" without a trailing space.
    // The copies are compared by index, so they must also arrive in the order of the list.
    const QStringList expected[] = {{"ann@x.org", "Ann", "\"Ann Lee\" <ann@x.org>"},
                                    {"bob@x.org", "Bob", "\"Bob Stone\" <bob@x.org>"},
                                    {"cy@x.org", "Cy", "\"Cy\" <cy@x.org>"}};
    for (int i = 0; i < 3; ++i) {
        const auto& copy = messages[i];
        // Equality with a one-element list shows that each copy went to its own member and carried
        // no second recipient.
        EXPECT_EQ(copy.rcptTos, QStringList({expected[i][0]}));
        EXPECT_TRUE(copy.tls);
        EXPECT_EQ(copy.login, "club");
        EXPECT_EQ(copy.mailFrom, "news@club.example");
        const QString data = QString::fromUtf8(copy.data);
        EXPECT_TRUE(data.contains("Subject: News for " + expected[i][1])) << data.toStdString();
        EXPECT_TRUE(data.contains("To: " + expected[i][2])) << data.toStdString();
        EXPECT_TRUE(data.contains("Reply-To: secretary@club.example"));
        // The From header joins two sources: the display name typed in the message header and the
        // address stored in the account.
        EXPECT_TRUE(data.contains("From: \"Club News\" <news@club.example>"));
        EXPECT_TRUE(data.contains("Dear " + expected[i][1])) << data.toStdString();
        EXPECT_TRUE(data.contains("programme.pdf"));
        EXPECT_TRUE(data.contains("application/pdf"));
    }
    // The records in the database and the log in the window.
    Database& db = Connections_DB::gConnection();
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sendlist WHERE broadgroup='Club'").toInt(), 3);
    EXPECT_EQ(
        db.scalar("SELECT TotalSent FROM mainBroadGroup WHERE Message='news.html'").toString(),
        "3");
    // The log must have content first, or the check that the password is absent would pass on an
    // empty list. The same pair of checks follows for the transcript file.
    EXPECT_FALSE(logLines.isEmpty());
    EXPECT_FALSE(logLines.join("\n").contains("s3cret"));
    QFile log(TestHome::appFolder() + "/emaillog.txt");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray transcript = log.readAll();
    EXPECT_FALSE(transcript.isEmpty());
    EXPECT_FALSE(transcript.contains("s3cret"));
}
