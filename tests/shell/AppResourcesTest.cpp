/*
 * Checks that asking for a help or licence path also puts the file into the application folder,
 * and that a licence already there is left as it is.
 */
#include "shell/AppResources.h"

#include "core/AppFolder.h"
#include "support/TestHome.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(AppResources, HelpPagesAreCopiedIntoTheApplicationFolder)
{
    const QString page = AppResources::helpFile();
    EXPECT_EQ(page, test::TestHome::appFolder() + "/help/index.html");
    EXPECT_EQ(contents(page), contents(AppFolder::resourceFolder() + "/help/index.html"));
    // contents() returns nothing for an unreadable file, so two missing pages would compare equal
    // without this check.
    EXPECT_FALSE(contents(page).isEmpty());
    EXPECT_TRUE(QFile::exists(test::TestHome::appFolder() + "/help/style.css"));
}

TEST(AppResources, LicenceIsCopiedOnceAndAnExistingCopyKept)
{
    const QString licence = AppResources::licenseFile();
    EXPECT_EQ(licence, test::TestHome::appFolder() + "/license.rtf");
    EXPECT_TRUE(contents(licence).startsWith("{\\rtf1"));

    QFile::remove(licence);
    {
        // The inner block closes the file, so its text is on disk before it is read back.
        QFile own(licence);
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
        own.write("{\\rtf1 own text}");
    }
    // Asking again must return the text written above, not a fresh copy of the supplied licence.
    EXPECT_EQ(contents(AppResources::licenseFile()), QByteArray("{\\rtf1 own text}"));
}
