// "Preview as received": a member's copy laid out by Qt WebEngine at a desktop's and a phone's
// width, light or dark, beside its text part; remote content held back until asked for, links
// handed to the user's browser. Opened from the broadcast manager's entry menu and from the
// HTML editor. Offscreen, controls found by objectName.
#include "StatusWindowSupport.h"
#include "broadcast/AccountDeliverability.h"
#include "broadcast/ui/frmBroadMgr.h"
#include "compose/EmailHtmlWriter.h"
#include "lists/ColumnLabels.h"
#include "messages/ui/RichTextControl.h"
#include "messages/ui/frmHtmlMsg.h"
#include "messages/ui/frmTextMsg.h"
#include "run/ReceivedCopy.h"
#include "run/ui/RemoteContentFilter.h"
#include "run/ui/frmReceivedPreview.h"
#include "shell/ui/DesktopLinks.h"
#include "shell/ui/mdiList.h"
#include "support/SendFixture.h"
#include "support/SmtpTestServer.h"
#include "support/ui/AppHarness.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <unistd.h>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// A message with a remote picture, served by PictureServer on the loopback address.
QString message(quint16 port)
{
    return QStringLiteral("<html><body><p>Dear &lt;&lt;FirstName&gt;&gt;,</p>"
                          "<p><img src=\"http://127.0.0.1:%1/remote.png\" alt=\"remote\"> "
                          "<a href=\"https://club.example/programme\">the programme</a></p>"
                          "<p>&lt;&lt;PostalAddress&gt;&gt;</p></body></html>")
        .arg(port);
}

// Answers every HTTP request on 127.0.0.1 with a picture 37 pixels wide, and counts them.
class PictureServer
{
public:
    PictureServer()
    {
        QImage image(37, 5, QImage::Format_RGB32);
        image.fill(Qt::red);
        QBuffer buffer(&m_png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    ++m_requests;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n"
                                  "Content-Length: " +
                                  QByteArray::number(m_png.size()) +
                                  "\r\nConnection: close\r\n\r\n" + m_png);
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    int requests() const { return m_requests; }

private:
    QTcpServer m_server;
    QByteArray m_png;
    int m_requests = 0;
};

// Runs a script in the page's own world for the test (the copy's scripts never run).
QVariant evaluate(frmReceivedPreview& window, const QString& script)
{
    QVariant result;
    bool done = false;
    window.webHtml->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                          [&](const QVariant& value) {
                                              result = value;
                                              done = true;
                                          });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return result;
}

bool waitShown(frmReceivedPreview& window, QSignalSpy& shown)
{
    (void)window;
    return !shown.isEmpty() || shown.wait(60000);
}

class ReceivedPreview : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Chromium's sandbox will not start as root; as any other user it stays on.
        if (geteuid() == 0)
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        SendFixture::makeList("L", {{"ann@club.example", "Ann", "Lee", "Springfield"}});
        key = SendFixture::makeEntry("L",
                                     SendFixture::writeMessage("m.html", message(pictures.port())),
                                     SmtpTestServer::closedPort());
        Deliverability settings;
        settings.postalAddress = "Club & Co, 1 Lake Road";
        AccountDeliverability::save("Office", settings);
    }
    PictureServer pictures;
    EntryKey key;
};

} // namespace

TEST_F(ReceivedPreview, ShowsTheExactPartsAtBothWidthsAndHoldsRemoteContentBack)
{
    const ReceivedCopy copy = ReceivedCopy::ofEntry(key);
    EXPECT_EQ(copy.member, "ann@club.example");
    EXPECT_TRUE(copy.html.contains("class=\"mail-container\""));
    EXPECT_TRUE(copy.html.contains(">Dear Ann,</p>"));
    EXPECT_TRUE(copy.html.contains("Club &amp; Co, 1 Lake Road"));
    EXPECT_TRUE(copy.text.startsWith("Dear Ann,\n"));

    QList<QUrl> opened;
    DesktopLinks::setOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    frmReceivedPreview window(copy, "m.html");
    QSignalSpy shown(&window, &frmReceivedPreview::shown);
    window.show();
    ASSERT_TRUE(waitShown(window, shown));
    EXPECT_EQ(window.txtText->toPlainText(), copy.text);
    EXPECT_EQ(window.webHtml->width(), 640);
    EXPECT_EQ(evaluate(window, "document.querySelector('.mail-container').getBoundingClientRect()"
                               ".width")
                  .toInt(),
              640);
    // The remote picture was not asked for.
    EXPECT_GE(window.remoteFilter().blocked(), 1);
    EXPECT_EQ(pictures.requests(), 0);
    EXPECT_EQ(evaluate(window, "document.images[0].naturalWidth").toInt(), 0);

    window.optPhone->click();
    EXPECT_EQ(window.webHtml->width(), 375);
    // The engine lays the page out again in its own time.
    for (int i = 0; i < 200 && evaluate(window, "window.innerWidth").toInt() != 375; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(evaluate(window, "window.innerWidth").toInt(), 375);
    EXPECT_LE(evaluate(window, "document.documentElement.scrollWidth").toInt(), 375);

    shown.clear();
    window.chkDark->click();
    ASSERT_TRUE(waitShown(window, shown));
    EXPECT_TRUE(window.shownHtml().contains("invert(1)"));
    EXPECT_EQ(evaluate(window, "getComputedStyle(document.documentElement).filter").toString(),
              "invert(1) hue-rotate(180deg)");

    shown.clear();
    window.cmdRemote->click();
    ASSERT_TRUE(waitShown(window, shown));
    EXPECT_EQ(window.remoteFilter().blocked(), 0);
    EXPECT_GE(window.remoteFilter().passed(), 1);
    EXPECT_GE(pictures.requests(), 1);
    EXPECT_EQ(evaluate(window, "document.images[0].naturalWidth").toInt(), 37);
    EXPECT_FALSE(window.cmdRemote->isEnabled());

    // A link the reader follows opens in the browser, not in the preview.
    evaluate(window, "document.querySelector('a[href^=\"https\"]').click()");
    for (int i = 0; i < 100 && opened.isEmpty(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QUrl("https://club.example/programme"));
    DesktopLinks::setOpener({});
}

TEST_F(ReceivedPreview, OpensFromTheManagersEntryMenuAndFromTheHtmlEditor)
{
    AppHarness app;
    frmBroadMgr* manager = managerAtEntry(app, "Club", "m.html");
    ASSERT_TRUE(manager);
    ASSERT_TRUE(manager->mnuPreviewReceived->isEnabled());
    manager->mnuPreviewReceived->trigger();
    auto* fromManager = topLevel<frmReceivedPreview>();
    ASSERT_TRUE(fromManager);
    EXPECT_EQ(fromManager->windowTitle(), "Preview as received - m.html");
    EXPECT_TRUE(fromManager->lblMember->text().contains("ann@club.example"));
    fromManager->close();

    ASSERT_TRUE(app.trigger("mnuHTML"));
    frmHtmlMsg* editor = app.main().owned<frmHtmlMsg>();
    ASSERT_TRUE(editor);
    // The list names its Data1 "City": the editor's <<City>> is the member's Data1.
    ColumnLabels::set("L", {"City"});
    editor->txMSG->LoadFromData(message(pictures.port())
                                    .replace("</body>", "<p>From &lt;&lt;City&gt;&gt;</p></body>")
                                    .toUtf8(),
                                RichTextControl::Html);
    editor->itcPreview->setCurrentIndex(editor->itcPreview->findText("L"));
    editor->cmdPreviewReceived->click();
    auto* fromEditor = topLevel<frmReceivedPreview>();
    ASSERT_TRUE(fromEditor);
    // Without an account the postal address is not known: the token stays.
    EXPECT_TRUE(fromEditor->shownHtml().contains("&lt;&lt;PostalAddress&gt;&gt;"));
    EXPECT_TRUE(fromEditor->shownHtml().contains("Dear Ann,"));
    EXPECT_TRUE(fromEditor->shownHtml().contains("From Springfield"));
    fromEditor->close();

    // A plain-text message has its text part alone.
    ASSERT_TRUE(app.trigger("mnuText"));
    frmTextMsg* text = app.main().owned<frmTextMsg>();
    ASSERT_TRUE(text);
    text->txMSG->setText("Hello <<FirstName>>");
    text->itcPreview->setCurrentIndex(text->itcPreview->findText("L"));
    text->cmdPreviewReceived->click();
    auto* fromText = topLevel<frmReceivedPreview>();
    ASSERT_TRUE(fromText);
    EXPECT_EQ(fromText->txtText->toPlainText(), "Hello Ann");
    EXPECT_FALSE(fromText->webHtml->isEnabled());
    fromText->close();
}
