// The windows before and after a broadcast: the status window's pace, state, delivery log and
// counters; "Check before sending", "Send a test copy" and the report with its charts, opened
// from the broadcast manager's entry menu. Offscreen, controls found by objectName.
#include "support/SendFixture.h"

#include "StatusWindowSupport.h"

#include "broadcast/AccountDeliverability.h"
#include "broadcast/ui/frmBroadMgr.h"
#include "delivery/RunPace.h"
#include "delivery/ui/SmtpDialogueView.h"
#include "delivery/ui/frmBroadReport.h"
#include "delivery/ui/frmBroadStatus.h"
#include "delivery/ui/frmPreflight.h"
#include "delivery/ui/frmSendTest.h"
#include "shell/ui/mdiList.h"
#include "support/CliRunner.h"
#include "support/DnsTestServer.h"
#include "support/SmtpTestServer.h"
#include "support/ui/AppHarness.h"
#include "support/ui/ScriptedDialogs.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

template <class T> T* topLevel()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<T*>(widget); found && found->isVisible())
            return found;
    }
    return nullptr;
}

QStringList logOf(QListWidget* log)
{
    QStringList lines;
    for (int i = 0; i < log->count(); ++i)
        lines << log->item(i)->text();
    return lines;
}

} // namespace

// Time is the test's: the rate counts the copies of the last minute, the time left follows it.
TEST(StatusWindowPace, RateElapsedAndTimeLeftFollowTheClock)
{
    SendFixture::makeList("L", SendFixture::numbered(5));
    const EntryKey key = SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), 25);
    frmBroadStatus window(key);
    QDateTime now = QDateTime::fromString("2026-03-01T10:00:00", Qt::ISODate);
    window.setClock([&now] { return now; });
    window.refreshPace();
    EXPECT_EQ(child<QLabel>(&window, "lblRate")->text(), "Rate: -");

    emit window.engine()->runningChanged(true);
    now = now.addSecs(10);
    for (const char* address : {"m0@x.org", "m1@x.org", "m2@x.org"}) {
        window.AddLogLine("> RCPT TO:<x>");
        window.AddLogLine("< 250 2.0.0 Ok: queued");
        emit window.engine()->memberSent(address);
    }
    window.refreshPace();
    EXPECT_EQ(window.lblRate->text(), "Rate: 3 per minute");
    EXPECT_EQ(window.lblElapsed->text(), "Elapsed: 0:10");
    EXPECT_EQ(window.lblTimeLeft->text(), "Time left: 1:40"); // 5 unsent at 3 a minute

    // One line per member, the newest at the bottom; the dialogue is not in it.
    const QStringList lines = logOf(child<QListWidget>(&window, "lstLog"));
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.last(), "10:00:10  m2@x.org  sent  250 2.0.0 Ok: queued");

    now = now.addSecs(61);
    window.refreshPace();
    EXPECT_EQ(window.lblRate->text(), "Rate: 0 per minute");
    EXPECT_EQ(window.lblElapsed->text(), "Elapsed: 1:11");
    EXPECT_EQ(window.lblTimeLeft->text(), "Time left: -");
}

TEST(StatusWindowPace, DurationsReadAsClockTimes)
{
    EXPECT_EQ(RunPace::duration(42), "0:42");
    EXPECT_EQ(RunPace::duration(725), "12:05");
    EXPECT_EQ(RunPace::duration(3 * 3600 + 2 * 60 + 7), "3:02:07");
}

TEST(StatusWindowLog, FollowsTheNewestLineAndKeepsABoundedLog)
{
    SendFixture::makeList("L", {});
    const EntryKey key = SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), 25);
    frmBroadStatus window(key);
    window.show();
    for (int i = 1; i <= 200; ++i)
        window.AddLogLine(QString("line %1\r\n").arg(i));
    QListWidget* log = window.lstLog;
    EXPECT_EQ(log->item(log->count() - 1)->text().mid(10), "line 200");
    QCoreApplication::processEvents();
    EXPECT_EQ(log->verticalScrollBar()->value(), log->verticalScrollBar()->maximum());
}

// The counters show every digit: 19961 members read as 19961, at any scale.
TEST(StatusWindowCounters, ShowEveryDigit)
{
    SendFixture::makeList("L", {});
    const EntryKey key = SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), 25);
    frmBroadStatus window(key);
    window.show();
    QCoreApplication::processEvents();
    for (QLineEdit* counter :
         {window.txtTotalList, window.txtSentTotal, window.txtBalTotal, window.txtSkipped}) {
        counter->setText("19961");
        const int room = counter->contentsRect().width() - counter->textMargins().left() -
                         counter->textMargins().right() - 4;
        EXPECT_LE(counter->fontMetrics().horizontalAdvance("19961"), room)
            << counter->objectName().toStdString();
        EXPECT_LE(counter->fontMetrics().horizontalAdvance("1234567890"), room)
            << counter->objectName().toStdString();
    }
}

// A real run: the state reads "Finished", the log has a line per member with the server's
// reply, and the dialogue is in its own view.
TEST(StatusWindowRun, FinishedWithAMemberLogAndTheDialogueApart)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.isRunning());
    SendFixture::makeList("L", SendFixture::numbered(2));
    const EntryKey key =
        SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "Hi"), server.port());
    frmBroadStatus window(key);
    window.show();
    QTest::mouseClick(window.cmdSend, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.engine()->isRunning(); }, 30000));
    EXPECT_EQ(child<QLineEdit>(&window, "txtStatus")->text(), "Finished");
    const QStringList lines = logOf(window.lstLog);
    EXPECT_EQ(
        lines.filter(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d  m[01]@x\\.org  sent  250 ")).size(),
        2)
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.filter("MAIL FROM").isEmpty());

    QTest::mouseClick(child<QPushButton>(&window, "cmdDialogue"), Qt::LeftButton);
    auto* view = window.findChild<SmtpDialogueView*>();
    ASSERT_TRUE(view);
    EXPECT_TRUE(child<QPlainTextEdit>(view, "txtDialogue")->toPlainText().contains("MAIL FROM"));
}

TEST(PreflightWindow, ShowsOneRowPerCheckFromTheStatusWindow)
{
    DnsTestServer dns("club.example. 60 IN TXT \"v=spf1 -all\"\n"
                      "club.example. 60 IN MX 10 mx.club.example.\n");
    ASSERT_TRUE(dns.isRunning()) << dns.error().toStdString();
    dns.useAsResolver();
    SendFixture::makeList("L", SendFixture::numbered(1));
    const EntryKey key = SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "Hi"),
                                                SmtpTestServer::closedPort());
    frmBroadStatus window(key);
    window.show();
    QTest::mouseClick(child<QPushButton>(&window, "cmdPreflight"), Qt::LeftButton);
    auto* preflight = window.findChild<frmPreflight*>();
    ASSERT_TRUE(preflight);
    auto* table = child<QTableWidget>(preflight, "tblChecks");
    ASSERT_EQ(table->rowCount(), 7);
    EXPECT_EQ(table->item(0, 0)->text(), "ok");
    EXPECT_EQ(table->item(0, 1)->text(), "spf");
    EXPECT_EQ(table->item(2, 0)->text(), "warn"); // no DMARC policy
    EXPECT_EQ(table->item(6, 0)->text(), "fail"); // no unsubscribe address
    EXPECT_TRUE(child<QLabel>(preflight, "lblSummary")->text().startsWith("1 check failed"));
}

TEST(SendTestWindow, SendsOneCopyToTheTypedAddress)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.isRunning());
    SendFixture::makeList("L", SendFixture::numbered(2));
    const EntryKey key = SendFixture::makeEntry(
        "L", SendFixture::writeMessage("m.txt", "Hi <<FirstName>>"), server.port());
    frmSendTest window(key);
    window.show();
    QTest::keyClicks(child<QLineEdit>(&window, "txtTo"), "me@sender.example");
    QTest::keyClicks(child<QLineEdit>(&window, "txtMember"), "m1@x.org");
    QTest::mouseClick(child<QPushButton>(&window, "cmdSendCopy"), Qt::LeftButton);
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_EQ(server.messages()[0].rcptTos, QStringList{"me@sender.example"});
    EXPECT_TRUE(server.messages()[0].data.contains("Hi F1"));
    const QStringList lines = logOf(window.lstLog);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), "Test copy for m1@x.org sent to me@sender.example.");

    window.txtTo->setText("nobody");
    window.cmdSendCopy->click();
    EXPECT_TRUE(ScriptedDialogs::get().lastText().contains("is not an address"));
    EXPECT_EQ(server.messages().size(), 1);
}

// The report from the manager's entry menu: the figures and both charts.
TEST(ReportWindow, OpensFromTheManagerWithFiguresAndCharts)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.isRunning());
    SendFixture::makeList("L", {{"a@one.example", "A", "", ""},
                                {"b@one.example", "B", "", ""},
                                {"c@two.example", "C", "", ""}});
    const EntryKey key =
        SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "Hi"), server.port());
    ASSERT_EQ(runCli({"send", "Club", "L", "m.txt"}).status, 0);

    AppHarness app;
    ASSERT_TRUE(app.trigger("mnuBroadcast"));
    frmBroadMgr* manager = app.main().owned<frmBroadMgr>();
    ASSERT_TRUE(manager && manager->showGroup("Club"));
    manager->LoadEntries();
    int row = 1;
    while (row < manager->itGrid1->rowCount() && manager->cellText(row, 3) != "m.txt")
        ++row;
    manager->rightClickCell(row, 3, QPoint());
    manager->mnuMsg->hide();
    ASSERT_TRUE(manager->mnuReport->isEnabled());
    EXPECT_TRUE(manager->mnuPreflight->isEnabled());
    EXPECT_TRUE(manager->mnuSendTest->isEnabled());
    manager->mnuReport->trigger();
    auto* report = topLevel<frmBroadReport>();
    ASSERT_TRUE(report);
    EXPECT_EQ(child<QLabel>(report, "txtSent")->text(), "3");
    EXPECT_EQ(child<QLabel>(report, "txtRefused")->text(), "0");
    // Every copy went today; without a sending plan nothing is said about the rest.
    EXPECT_EQ(child<QLabel>(report, "lblPlan")->text(),
              QString("Copies per day: %1: 3.")
                  .arg(QDateTime::currentDateTime().date().toString(Qt::ISODate)));

    QChart* rate = child<QChartView>(report, "chtRate")->chart();
    ASSERT_EQ(rate->series().size(), 1);
    auto* line = qobject_cast<QLineSeries*>(rate->series().front());
    ASSERT_TRUE(line);
    double copies = 0;
    for (const QPointF& point : line->points())
        copies += point.y();
    EXPECT_EQ(copies, 3);

    QChart* domains = child<QChartView>(report, "chtDomains")->chart();
    ASSERT_EQ(domains->series().size(), 1);
    auto* bars = qobject_cast<QBarSeries*>(domains->series().front());
    ASSERT_TRUE(bars);
    ASSERT_EQ(bars->barSets().size(), 4);
    EXPECT_EQ(bars->barSets()[0]->label(), "Sent");
    EXPECT_EQ(bars->barSets()[0]->at(0), 2); // one.example first: most copies
    EXPECT_EQ(bars->barSets()[0]->at(1), 1);
    auto* names = qobject_cast<QBarCategoryAxis*>(domains->axes(Qt::Horizontal).front());
    ASSERT_TRUE(names);
    EXPECT_EQ(names->categories(), QStringList({"one.example", "two.example"}));
    report->close();
}
