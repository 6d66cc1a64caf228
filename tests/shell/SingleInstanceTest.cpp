/*
 * Tests that one running copy per key answers later starts, first with objects inside this process
 * and then with the real program. In the first part a copy listens on a worker thread while the
 * test thread plays the later starts, and a shared counter records the raise requests. The last
 * test starts two processes on one application folder and uses the session log to see what each
 * has done.
 */
#include "shell/SingleInstance.h"

#include "support/TestHome.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <unistd.h>

using corvane::SingleInstance;
using corvane::test::TestHome;

namespace {

// Polls a condition for at most the given time; true as soon as it holds.
template <class Condition> bool waitFor(Condition condition, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        if (condition())
            return true;
        QThread::msleep(50);
    }
    // Checks once more after the deadline, so a condition that came true during the last sleep
    // still counts.
    return condition();
}

QString uniqueKey(const char* name)
{
    // The process id keeps simultaneous test runs apart, and the name keeps the tests of one run
    // apart.
    return QStringLiteral("corvane-test-%1-%2").arg(getpid()).arg(QLatin1String(name));
}

// The first copy lives on a thread of its own, so that it can answer while this thread waits.
class FirstCopy
{
public:
    explicit FirstCopy(const QString& key)
    {
        m_thread.start();
        m_instance = new SingleInstance(key);
        // From here on the object belongs to the worker thread, so starting and deleting it are
        // both sent there.
        m_instance->moveToThread(&m_thread);
        // Connected before start, so no raise request can be missed. The direct connection runs
        // the lambda on the emitting thread.
        QObject::connect(
            m_instance, &SingleInstance::raiseRequested, m_instance, [this] { ++raises; },
            Qt::DirectConnection);
        // Blocks until start has returned on the worker thread, so `started` is final when the
        // constructor ends.
        QMetaObject::invokeMethod(
            m_instance, [this] { started = m_instance->start(500); }, Qt::BlockingQueuedConnection);
    }
    ~FirstCopy()
    {
        // The deletion needs the worker's event loop, so it must come before quit(); wait() then
        // lets the thread end before its QThread is destroyed.
        QMetaObject::invokeMethod(
            m_instance, [this] { delete m_instance; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    bool started = false;
    // Raised on the worker thread while the test thread polls it, hence atomic.
    std::atomic<int> raises{0};

private:
    QThread m_thread;
    SingleInstance* m_instance = nullptr;
};

} // namespace

TEST(SingleInstance, SecondStartHandsOverToTheFirst)
{
    const QString key = uniqueKey("handover");
    FirstCopy first(key);
    ASSERT_TRUE(first.started);

    SingleInstance second(key);
    EXPECT_FALSE(second.start(3000));
    // The request reaches the first copy on another thread, so the count may lag behind the return
    // of start.
    EXPECT_TRUE(waitFor([&] { return first.raises == 1; }, 3000));

    SingleInstance third(key);
    EXPECT_FALSE(third.start(3000));
    // A count of 2 shows that the first copy goes on listening after one handover.
    EXPECT_TRUE(waitFor([&] { return first.raises == 2; }, 3000));
}

TEST(SingleInstance, FirstStartWithNobodyListeningBecomesTheRunningCopy)
{
    SingleInstance only(uniqueKey("alone"));
    EXPECT_TRUE(only.start(200));
}

TEST(SingleInstance, KeyBelongsToTheUserAndTheApplicationFolder)
{
    const QString key = SingleInstance::defaultKey();
    EXPECT_TRUE(key.startsWith(QStringLiteral("corvane-%1-").arg(getuid()))) << key.toStdString();
    const QByteArray previous = qgetenv("CORVANE_HOME");
    qputenv("CORVANE_HOME", QFile::encodeName(TestHome::scratchFolder()));
    EXPECT_NE(SingleInstance::defaultKey(), key);
    qputenv("CORVANE_HOME", previous);
    // The old key returns with the old folder, so the key follows the current environment and is
    // not remembered from the first call.
    EXPECT_EQ(SingleInstance::defaultKey(), key);
}

// The real program, started twice on one application folder: the second start ends at once
// and leaves the first copy's session log alone.
TEST(SingleInstance, SecondProgramEndsWithoutTouchingTheLog)
{
    const QString log = TestHome::appFolder() + "/emaillog.txt";
    const auto writeLog = [&log](const QByteArray& text) {
        // WriteOnly replaces the old content, and the file is closed when the lambda returns.
        QFile file(log);
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    };
    // This log is the marker for the wait below: its disappearance shows that the first copy has
    // loaded.
    ASSERT_TRUE(writeLog("previous session\n"));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(QStringLiteral(CORVANE_GUI_PATH), {});
    ASSERT_TRUE(first.waitForStarted(10000));

    // The first copy has loaded once it deleted the previous session's log.
    const bool loaded = waitFor([&] { return !QFile::exists(log); }, 30000);
    // A failed ASSERT leaves the test at once, so the process is killed before it.
    if (!loaded)
        first.kill();
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(QFile::exists(TestHome::appFolder() + "/email_list.db"));
    // Puts a log back, so that a second copy that went through the normal loading would give
    // itself away by deleting it.
    ASSERT_TRUE(writeLog("current session\n"));

    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(CORVANE_GUI_PATH), {});
    const bool ended = second.waitForFinished(30000);
    if (!ended)
        second.kill();
    EXPECT_TRUE(ended);
    // A killed process reports a crash exit, so this also fails when the second copy had to be
    // stopped.
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(log));
    // The first copy must outlive the second start.
    EXPECT_EQ(first.state(), QProcess::Running);

    first.kill();
    first.waitForFinished(10000);
    second.waitForFinished(10000);
}
