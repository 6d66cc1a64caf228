/*
 * Checks that a clear password becomes a string starting with "enc:v1:" and can be turned back,
 * and that the key file is private and reused. The key file is the state shared by both
 * directions: a stored value is readable while that file stays the same. The tests call protect()
 * before they look at the file, so that it exists by then.
 */
#include "core/PasswordVault.h"
#include "core/Error.h"
#include "support/TestHome.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::TestHome;

TEST(PasswordVault, ProtectedFormRoundTripsAndDiffersEachTime)
{
    const QString clear = "s3cret pässwörd ' \"";
    const QString first = PasswordVault::protect(clear);
    const QString second = PasswordVault::protect(clear);
    EXPECT_TRUE(first.startsWith("enc:v1:"));
    EXPECT_FALSE(first.contains("s3cret"));
    EXPECT_NE(first, second); // a fresh nonce every time
    EXPECT_EQ(PasswordVault::unprotect(first), clear);
    EXPECT_EQ(PasswordVault::unprotect(second), clear);
    EXPECT_EQ(PasswordVault::protect(""), "");
}

TEST(PasswordVault, KeyFileIsOwnerOnlyAndReused)
{
    const QString stored = PasswordVault::protect("x");
    const QString keyPath = TestHome::configFolder() + "/corvane/secret.key";
    EXPECT_EQ(PasswordVault::keyFile(), keyPath);
    const QFileInfo key(keyPath);
    ASSERT_TRUE(key.exists());
    EXPECT_EQ(key.size(), 32);
    // Qt also reports the rights of the current user, so those two flags are masked out. What
    // remains must be exactly read and write for the owner.
    EXPECT_EQ(key.permissions() & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner);
    const QFileInfo folder(key.absolutePath());
    EXPECT_FALSE(folder.permissions() & (QFile::ReadOther | QFile::ReadGroup));
    QFile file(keyPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    PasswordVault::protect("y");
    // Reads the file afresh after another protect() call; the same bytes mean that the key was
    // kept.
    file.open(QIODevice::ReadOnly);
    EXPECT_EQ(file.readAll(), bytes);
    EXPECT_EQ(PasswordVault::unprotect(stored), "x");
}

TEST(PasswordVault, TamperedValueOrOtherKeyIsRefused)
{
    QString stored = PasswordVault::protect("secret");
    QString tampered = stored;
    // Position 30 lies behind the seven characters of the prefix. Choosing between A and B makes
    // sure that the character really changes.
    tampered[30] = tampered[30] == QChar(u'A') ? QChar(u'B') : QChar(u'A');
    EXPECT_THROW(PasswordVault::unprotect(tampered), Error);
    QFile::remove(PasswordVault::keyFile());
    PasswordVault::protect("new key");
    EXPECT_THROW(PasswordVault::unprotect(stored), Error);
}
