/*
 * Checks the files that hold one recipient's merged message: where they are written, who may read
 * them, how they are named and which ones a later clearing removes. The tests work on the real
 * temp folder below the test's own application folder, writing copies through the class and
 * forging others by name, process id and file time. Clearing is then judged by which files still
 * exist. The names built by hand must keep to the form the class writes, or these tests would show
 * nothing.
 */
#include "compose/MergedCopies.h"
#include "core/Error.h"
#include "support/TestHome.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace corvane;
using corvane::test::TestHome;

namespace {

// A file that cannot be opened gives empty bytes, so a comparison with the expected text fails
// instead of stopping the test.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(MergedCopies, WrittenOwnerOnlyInTheTempFolderAndRemoved)
{
    const QString path = MergedCopies::write("Dear Ann", true);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QFileInfo(path).absolutePath(), TestHome::appFolder() + "/temp");
    EXPECT_TRUE(path.endsWith(".txt"));
    EXPECT_TRUE(MergedCopies::write("<p>x</p>", false).endsWith(".html"));
    // Read and write rights of group and others together; the test below fails when even one of
    // them is set.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther;
    EXPECT_FALSE(QFile::permissions(path) & others);
    EXPECT_TRUE(QFile::permissions(path) & QFileDevice::ReadOwner);
    EXPECT_EQ(contents(path), "Dear Ann");
    MergedCopies::remove(path);
    EXPECT_FALSE(QFile::exists(path));
}

// Copies never share a name: a later copy cannot replace an earlier one still in use.
TEST(MergedCopies, EveryCopyGetsANameOfItsOwn)
{
    QStringList paths;
    for (int i = 0; i < 50; ++i)
        paths << MergedCopies::write(QString("copy %1").arg(i), true);
    // A set drops duplicates, so it holds 50 names only when no two are equal.
    EXPECT_EQ(QSet<QString>(paths.begin(), paths.end()).size(), 50);
    // Read back after the last write, so a copy overwritten by a later one would show the wrong
    // number.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(contents(paths[i]), QString("copy %1").arg(i).toUtf8());
}

TEST(MergedCopies, AFolderThatCannotBeMadeIsAnErrorWithItsReason)
{
    // The folder has to go first: a plain file can be created at this path only when no folder has
    // it. With the file there, the folder cannot be made again.
    QDir(TestHome::appFolder() + "/temp").removeRecursively();
    QFile blocker(TestHome::appFolder() + "/temp");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        MergedCopies::write("x", true);
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.number(), ErrorCode::PathAccess);
        EXPECT_TRUE(error.description().contains(TestHome::appFolder() + "/temp"));
        EXPECT_TRUE(error.description().contains("a file of that name is in the way"));
    }
}

TEST(MergedCopies, LeftoversOfAnAbruptEndAreRemovedYoungCopiesKept)
{
    const QString stale = MergedCopies::write("x", false);
    const QString young = MergedCopies::write("y", false);
    QFile old(stale);
    // Setting the time needs an open file, and ReadWrite opens it without emptying it.
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    // The process that wrote both copies is this one and still runs, so a day of age is the only
    // thing that sets the stale copy apart from the young one.
    ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTime().addDays(-1),
                                QFileDevice::FileModificationTime));
    old.close();
    MergedCopies::removeLeftovers();
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(QFile::exists(young));
}

// A copy whose process has ended (killed during a send) is removed at once; copies of a
// running process are kept however young.
TEST(MergedCopies, CopiesOfAnEndedProcessAreRemoved)
{
    QProcess ended;
    ended.start("/bin/cat"); // runs until its input ends
    ASSERT_TRUE(ended.waitForStarted(10000));
    // Taken while cat still waits for input, as QProcess gives 0 once the program has ended. After
    // waitForFinished the id belongs to no running process, which is what the forged name needs.
    const qint64 endedPid = ended.processId();
    ended.closeWriteChannel();
    ASSERT_TRUE(ended.waitForFinished(10000));
    // Written first so that the temp folder exists and its path can be read from the copy's name.
    const QString mine = MergedCopies::write("x", true);
    const QString orphan =
        QFileInfo(mine).absolutePath() + QString("/corvane-copy-%1-AbCdEfGh.txt").arg(endedPid);
    QFile file(orphan);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The parent is a running process other than this one, so its copy shows that clearing spares
    // more than the caller's own files.
    const QString parentCopy =
        QFileInfo(mine).absolutePath() + QString("/corvane-copy-%1-AbCdEfGh.txt").arg(getppid());
    QFile parent(parentCopy);
    ASSERT_TRUE(parent.open(QIODevice::WriteOnly));
    parent.close();

    MergedCopies::removeLeftovers();
    EXPECT_FALSE(QFile::exists(orphan));
    EXPECT_TRUE(QFile::exists(mine));
    EXPECT_TRUE(QFile::exists(parentCopy));
}

// The temp folder is the user's too: whatever is not named exactly as a copy stays, however old
// it is and whichever process id its name seems to carry.
TEST(MergedCopies, ClearingLeavesEveryOtherFileAlone)
{
    QProcess ended;
    ended.start("/bin/cat");
    ASSERT_TRUE(ended.waitForStarted(10000));
    const QString gone = QString::number(ended.processId());
    ended.closeWriteChannel();
    ASSERT_TRUE(ended.waitForFinished(10000));

    const QString folder = QFileInfo(MergedCopies::write("x", true)).absolutePath();
    struct Case
    {
        QString name;
        bool removed;
    };
    // The kept names each miss the form by one detail: no "corvane-" in front, something after the
    // ending, seven characters instead of eight, a hyphen among the eight, a letter before the
    // process id, or text before the prefix. The last two rows fit exactly, one for each ending.
    const Case cases[] = {
        {"notes.txt", false},
        {"report.html", false},
        {"draft.htm", false},
        {"copy-" + gone + "-AbCdEfGh.txt", false},
        {"copy-2024-holidays.txt", false},
        {"corvane-copy-" + gone + "-AbCdEfGh.txt.bak", false},
        {"corvane-copy-" + gone + "-AbCdEfG.txt", false},
        {"corvane-copy-" + gone + "-AbCd-fGh.html", false},
        {"corvane-copy-x" + gone + "-AbCdEfGh.txt", false},
        {"my-corvane-copy-" + gone + "-AbCdEfGh.txt", false},
        {"corvane-copy-" + gone + "-AbCdEfGh.txt", true},
        {"corvane-copy-" + gone + "-0123zZzZ.html", true},
    };
    for (const Case& c : cases) {
        QFile file(folder + "/" + c.name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << c.name.toStdString();
        // With an ended process and three days of age, both reasons for removal hold, so a file
        // that stays does so by its name alone.
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-3),
                                     QFileDevice::FileModificationTime));
        file.close();
    }
    MergedCopies::removeLeftovers();
    for (const Case& c : cases)
        EXPECT_EQ(QFile::exists(folder + "/" + c.name), !c.removed) << c.name.toStdString();
}
