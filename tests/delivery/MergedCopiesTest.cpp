#include "delivery/MergedCopies.h"
#include "support/TestHome.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::TestHome;

TEST(MergedCopies, WrittenOwnerOnlyReplacedAndRemoved)
{
    const QString path = MergedCopies::write("Friends0.txt", "Dear Ann");
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QFileInfo(path).absolutePath(), TestHome::appFolder() + "/temp");
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther;
    EXPECT_FALSE(QFile::permissions(path) & others);
    EXPECT_TRUE(QFile::permissions(path) & QFileDevice::ReadOwner);
    // A copy of the same name left behind is replaced, not appended to.
    EXPECT_EQ(MergedCopies::write("Friends0.txt", "Dear Bob"), path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "Dear Bob");
    file.close();
    MergedCopies::remove(path);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(MergedCopies, LeftoversOfAnAbruptEndAreRemovedYoungCopiesKept)
{
    const QString stale = MergedCopies::write("Old5.html", "x");
    const QString young = MergedCopies::write("New6.html", "y");
    QFile old(stale);
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTime().addDays(-1),
                                QFileDevice::FileModificationTime));
    old.close();
    MergedCopies::removeLeftovers();
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(QFile::exists(young));
}
