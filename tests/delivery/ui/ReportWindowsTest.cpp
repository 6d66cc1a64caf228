// The windows before and after a broadcast: the status window's pace, state, delivery log and
// counters; "Check before sending", "Send a test copy" and the report with its charts, opened
// from the broadcast manager's entry menu. Offscreen, controls found by objectName.
#include "support/SendFixture.h"

#include "StatusWindowSupport.h"

#include "broadcast/AccountDeliverability.h"
#include "broadcast/ui/frmBroadMgr.h"
#include "preflight/ui/frmPreflight.h"
#include "reports/ui/frmBroadReport.h"
#include "run/RunPace.h"
#include "run/ui/SmtpDialogueView.h"
#include "run/ui/frmBroadStatus.h"
#include "run/ui/frmSendTest.h"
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
#include <QClipboard>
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

// Copies the lines as they stand at the call; lines added to the widget later do not appear in the
// result.
QStringList logOf(QListWidget* log)
{
    QStringList lines;
    for (int i = 0; i < log->count(); ++i)
        lines << log->item(i)->text();
    return lines;
}

} // namespace

// Time is the test's: the rate counts the copies of the last minute (of the run so far while it
// is younger), the time left follows it.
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
    EXPECT_EQ(window.lblRate->text(), "Rate: 18 per minute"); // 3 in 10 s
    EXPECT_EQ(window.lblElapsed->text(), "Elapsed: 0:10");
    EXPECT_EQ(window.lblTimeLeft->text(), "Time left: 0:17"); // 5 unsent at 3 in 10 s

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

// A run's first seconds and first minute: the pace is what the copies so far show, not copies
// counted as if a whole minute had gone by.
TEST(StatusWindowPace, PaceIsSoundFromTheFirstSeconds)
{
    const struct
    {
        int secondsIn;
        int copies;
        long long remaining;
        long long perMinute;
        qint64 secondsLeft;
    } cases[] = {
        {1, 3, 143, 180, 48},    // 3 in the first second: 143 more take 48 s, not 47:40
        {14, 49, 97, 210, 28},   // a real 210 a minute reads so at 14 s
        {0, 1, 10, 60, 10},      // a copy at once counts over a second
        {60, 120, 120, 120, 60}, // a full minute
        {120, 60, 30, 60, 30},   // copies spread over the last minute only
    };
    const QDateTime begin = QDateTime::fromString("2026-03-01T10:00:00", Qt::ISODate);
    for (const auto& c : cases) {
        RunPace pace;
        pace.start(begin);
        const qint64 spanMs = std::min(c.secondsIn, 60) * 1000LL;
        const QDateTime from = begin.addSecs(c.secondsIn).addMSecs(-spanMs);
        for (int i = 0; i < c.copies; ++i)
            pace.noteSent(from.addMSecs(spanMs * (i + 1) / c.copies));
        const QDateTime now = begin.addSecs(c.secondsIn);
        EXPECT_EQ(pace.perMinute(now), c.perMinute) << c.secondsIn << " s";
        EXPECT_EQ(pace.secondsLeft(now, c.remaining), c.secondsLeft) << c.secondsIn << " s";
    }
}

// "Completed!" is shown when the run is over: the elapsed time and the rate stay as they were
// at its end, however long the box stays open.
TEST(StatusWindowPace, FiguresStopWithTheRun)
{
    SendFixture::makeList("L", SendFixture::numbered(2));
    const EntryKey key = SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), 25);
    frmBroadStatus window(key);
    QDateTime now = QDateTime::fromString("2026-03-01T10:00:00", Qt::ISODate);
    window.setClock([&now] { return now; });
    emit window.engine()->runningChanged(true);
    now = now.addSecs(20);
    emit window.engine()->memberSent("m0@x.org");
    emit window.engine()->memberSent("m1@x.org");
    emit window.engine()->completed();
    EXPECT_EQ(ScriptedDialogs::get().lastText(), "Completed!");
    now = now.addSecs(45); // the box stays open
    window.refreshPace();
    EXPECT_EQ(window.lblElapsed->text(), "Elapsed: 0:20");
    EXPECT_EQ(window.lblRate->text(), "Rate: 6 per minute");
}

TEST(StatusWindowPace, DurationsReadAsClockTimes)
{
    // Minutes are not padded when they come first, but they are once hours stand before them: 725
    // seconds are 12 * 60 + 5, and the last case gives "02" after the hour.
    EXPECT_EQ(RunPace::duration(42), "0:42");
    EXPECT_EQ(RunPace::duration(725), "12:05");
    EXPECT_EQ(RunPace::duration(3 * 3600 + 2 * 60 + 7), "3:02:07");
}

TEST(StatusWindowLog, FollowsTheNewestLineAndKeepsABoundedLog)
{
    SendFixture::makeList("L", {});
    const EntryKey key = SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), 25);
    frmBroadStatus window(key);
    // The window is shown because the scroll bar gets a real range only when the list is laid out;
    // on a hidden window the comparison below would prove little.
    window.show();
    for (int i = 1; i <= 200; ++i)
        window.AddLogLine(QString("line %1\r\n").arg(i));
    QListWidget* log = window.lstLog;
    // Each line begins with an eight-character time and two spaces, which mid(10) skips. The
    // remainder must equal the text exactly, so the line break passed in has to be stripped as
    // well.
    EXPECT_EQ(log->item(log->count() - 1)->text().mid(10), "line 200");
    // Layout and scrolling are finished by the event loop, so it runs once before the scroll
    // position is read.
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
        // The usable width is the contents rectangle less both text margins and 4 more pixels. The
        // text is measured with the counter's own font, so the check holds at any display scale.
        const int room = counter->contentsRect().width() - counter->textMargins().left() -
                         counter->textMargins().right() - 4;
        EXPECT_LE(counter->fontMetrics().horizontalAdvance("19961"), room)
            << counter->objectName().toStdString();
        // Ten digits leave a reserve beyond the five above, and as each digit occurs once, a font
        // with digits of uneven width is covered too.
        EXPECT_LE(counter->fontMetrics().horizontalAdvance("1234567890"), room)
            << counter->objectName().toStdString();
    }
}

// A whole run: the state reads "Finished", the log has a line per member with the server's
// reply, and the dialogue is in its own view.
TEST(StatusWindowRun, FinishedWithAMemberLogAndTheDialogueApart)
{
    ScriptedSending server;
    SendFixture::makeList("L", SendFixture::numbered(2));
    const EntryKey key = SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "Hi"), 25);
    frmBroadStatus window(key, SendMode::FromFirst, nullptr, server.parts());
    window.show();
    QTest::mouseClick(window.cmdSend, Qt::LeftButton);
    ASSERT_TRUE(server.runUntil([&] { return !window.engine()->isRunning(); }));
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
    ASSERT_EQ(table->rowCount(), 8);
    EXPECT_EQ(table->item(0, 0)->text(), "ok");
    EXPECT_EQ(table->item(0, 1)->text(), "spf");
    EXPECT_EQ(table->item(2, 0)->text(), "warn"); // no DMARC policy
    EXPECT_EQ(table->item(6, 0)->text(), "fail"); // no unsubscribe address
    EXPECT_TRUE(child<QLabel>(preflight, "lblSummary")->text().startsWith("1 check failed"));

    // The first check that wants something done is chosen; its whole text can be read below.
    auto* detail = child<QPlainTextEdit>(preflight, "txtDetail");
    auto* copy = child<QPushButton>(preflight, "cmdCopyRecord");
    EXPECT_EQ(table->currentRow(), 1); // dkim: copies are not signed, no record to publish
    EXPECT_TRUE(detail->toPlainText().startsWith("Copies are not signed"));
    EXPECT_FALSE(copy->isEnabled());
    // The DMARC row asks for a record, in words and as text to copy.
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Down);
    EXPECT_EQ(table->currentRow(), 2);
    EXPECT_TRUE(detail->toPlainText().contains(
        "Ask whoever runs club.example's DNS to publish this TXT record at _dmarc.club.example"))
        << detail->toPlainText().toStdString();
    ASSERT_TRUE(copy->isEnabled());
    QApplication::clipboard()->clear();
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), "v=DMARC1; p=none; rua=mailto:dmarc@club.example");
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
    // The member supplies the merge values and the typed address receives the copy: the text reads
    // "Hi F1" for the second member, while the envelope names the other address.
    QTest::keyClicks(child<QLineEdit>(&window, "txtMember"), "m1@x.org");
    QTest::mouseClick(child<QPushButton>(&window, "cmdSendCopy"), Qt::LeftButton);
    // The server is read straight after the click without a wait, so the copy must have been
    // delivered by the time the click returns.
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_EQ(server.messages()[0].rcptTos, QStringList{"me@sender.example"});
    EXPECT_TRUE(server.messages()[0].data.contains("Hi F1"));
    const QStringList lines = logOf(window.lstLog);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), "Test copy for m1@x.org sent to me@sender.example.");

    window.txtTo->setText("nobody");
    window.cmdSendCopy->click();
    EXPECT_TRUE(ScriptedDialogs::get().lastText().contains("is not an address"));
    // The count is still 1, which shows that the rejected address was stopped before anything was
    // sent.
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
    frmBroadMgr* manager = managerAtEntry(app, "Club", "m.txt");
    ASSERT_TRUE(manager);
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
