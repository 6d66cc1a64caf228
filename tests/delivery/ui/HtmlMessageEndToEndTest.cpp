// A message written in the HTML editor reaches its readers: a merge field, a table, a link
// and a picture from the sender's disk, typed and inserted in the window, saved, added to a
// broadcast and sent through the real SMTP test server. Each received copy carries the
// picture as a related part that its HTML refers to by cid:, and its member's first name
// where the field stood.
#include "datastore/Connections_DB.h"
#include "delivery/MimeParts.h"
#include "messages/ui/HtmlToolbar.h"
#include "messages/ui/RichTextControl.h"
#include "messages/ui/frmHtmlMsg.h"
#include "messages/ui/frmInsertHyper.h"
#include "messages/ui/frmInsertTable.h"
#include "shell/ui/WindowToolbox.h"
#include "shell/ui/mdiList.h"
#include "support/CliRunner.h"
#include "support/ScratchFiles.h"
#include "support/SendFixture.h"
#include "support/SmtpTestServer.h"
#include "support/TestHome.h"
#include "support/ui/AppHarness.h"
#include "support/ui/ScriptedDialogs.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// The club's logo, a picture file in a folder of the sender's disk.
QByteArray writeLogo(const QString& path)
{
    // QImage::save does not create folders, so the path's folder is made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage logo(16, 8, QImage::Format_RGB32);
    logo.fill(QColor(0x05, 0x39, 0x8F));
    EXPECT_TRUE(logo.save(path));
    // The bytes are read back from the file rather than taken from the image, because the received
    // picture is later compared with them byte for byte.
    return readBytes(path);
}

// Writes the message in the editor through its controls and saves it as path.
void writeMessage(frmHtmlMsg& window, const QString& logo, const QString& path)
{
    RichTextControl* editor = window.txMSG;
    editor->setFocus();
    QTest::keyClicks(editor, "Dear ");
    window.itcField->setCurrentText("FirstName");
    window.cmdInsert->click();
    QTest::keyClicks(editor, " and friends");
    QTest::keyClick(editor, Qt::Key_Return);

    window.Toolbar1->entry("table")->trigger();
    AppHarness::settle();
    frmInsertTable* table = WindowToolbox::openWindow<frmInsertTable>();
    ASSERT_NE(table, nullptr);
    table->cmdOK->click();
    AppHarness::settle();
    QTest::keyClicks(editor, "Meeting");
    editor->moveCursor(QTextCursor::End);

    window.Toolbar1->button("link")->trigger();
    AppHarness::settle();
    frmInsertHyper* link = WindowToolbox::openWindow<frmInsertHyper>();
    ASSERT_NE(link, nullptr);
    link->txtlink->setText("the programme");
    link->txtURL->setText("https://club.example/programme");
    QTest::keyClick(link->txtURL, Qt::Key_Return);
    AppHarness::settle();
    QTest::keyClick(editor, Qt::Key_Return);

    ScriptedDialogs::get().choosePath(logo);
    window.Toolbar1->entry("atCurPos")->trigger();
    ScriptedDialogs::get().choosePath(path);
    window.cmdSave->click();
}

} // namespace

TEST(HtmlMessageEndToEnd, PictureLinkTableAndFieldReachEachReader)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    const QString logoPath = TestHome::scratchFolder() + "/pictures/logo.png";
    const QByteArray logo = writeLogo(logoPath);
    const QString messagePath = TestHome::scratchFolder() + "/news.html";

    {
        // The block ends the application before the message is sent, so the saved file is what
        // carries the editor's work over to the command-line run.
        AppHarness app;
        ASSERT_TRUE(app.trigger("mnuHTML"));
        frmHtmlMsg* window = app.main().owned<frmHtmlMsg>();
        ASSERT_NE(window, nullptr);
        writeMessage(*window, logoPath, messagePath);
        // An unmodified document shows that the save went through, and it is checked before the
        // window is closed.
        ASSERT_FALSE(window->txMSG->isModified());
        window->close();
        AppHarness::settle();
    }
    const QByteArray saved = readBytes(messagePath);
    // In the saved HTML the field stands with escaped brackets, and the sending side has to
    // recognise it in that form.
    ASSERT_TRUE(saved.contains("&lt;&lt;FirstName&gt;&gt;")) << saved.constData();

    SendFixture::makeList("Friends",
                          {{"ann@x.org", "Ann", "Lee", ""}, {"bob@x.org", "Bob", "Stone", ""}});
    SendFixture::makeEntry("Friends", messagePath, server.port());
    // The group, list and message name pick out the entry made just above. Status 0 is required
    // before the copies are examined.
    const CliRun run = runCli({"send", "Club", "Friends", "news.html"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString() << run.out.toStdString();

    const auto received = server.messages();
    ASSERT_EQ(received.size(), 2);
    const QStringList names{"Ann", "Bob"};
    for (int i = 0; i < 2; ++i) {
        const ParsedMail mail = parseMail(received[i].data);
        // The picture, the HTML and the plain text are all looked up below the related part, since
        // a cid: reference is resolved among the parts of that container.
        const MailPart* related = mail.top.find("multipart/related");
        ASSERT_NE(related, nullptr) << received[i].data.left(800).constData();
        const MailPart* picture = related->find("image/png");
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->body, logo);
        const QByteArray id = picture->header("content-id");
        ASSERT_TRUE(id.startsWith('<') && id.endsWith('>')) << id.constData();
        const MailPart* html = related->find("text/html");
        ASSERT_NE(html, nullptr);
        const QByteArray body = html->body;
        // A Content-ID header has angle brackets and a cid: reference has none, so both are cut
        // off. For "<x1>", four characters long, mid(1, 2) leaves "x1".
        EXPECT_TRUE(body.contains("src=\"cid:" + id.mid(1, id.size() - 2) + "\""))
            << body.constData();
        // The sender's local path must be gone from the HTML, as it would mean nothing on a
        // reader's machine.
        EXPECT_FALSE(body.contains(logoPath.toUtf8())) << body.constData();
        EXPECT_TRUE(body.contains("Dear " + names[i].toUtf8() + " and friends"))
            << body.constData();
        EXPECT_FALSE(body.contains("FirstName"));
        EXPECT_TRUE(body.contains("<table")) << body.constData();
        EXPECT_TRUE(body.contains("Meeting"));
        EXPECT_TRUE(body.contains("href=\"https://club.example/programme\"")) << body.constData();
        // Qt's own HTML export writes private style properties with this prefix, and they must be
        // cleaned out before the message is sent.
        EXPECT_FALSE(body.contains("-qt-"));
        const MailPart* text = related->find("text/plain");
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(QString::fromUtf8(text->body).contains("Dear " + names[i] + " and friends"))
            << text->body.constData();
    }
}
