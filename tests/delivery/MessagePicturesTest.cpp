// The pictures an HTML message takes from the sender's disk: which sources are local, which
// are missing, and how a copy refers to them by cid:.
#include "compose/MessagePictures.h"

#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Makes the folders first, since opening a file for writing does not, and returns the absolute
// path, the form in which the references name their files.
QString touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("picture");
    return QFileInfo(path).absoluteFilePath();
}

// Builds the same string for the same source, so a test can build it again to look up a reported
// position.
QString imageWith(const QString& source)
{
    return QStringLiteral("<p>x <img src=\"%1\" alt=\"a\"> y</p>").arg(source);
}

} // namespace

TEST(MessagePicturesTest, LocalSourcesAndRemoteOnes)
{
    const QString folder = TestHome::scratchFolder() + QStringLiteral("/message");
    const QString relative = touch(folder + QStringLiteral("/pics/logo.png"));
    const QString spaced = touch(folder + QStringLiteral("/my pic.png"));
    const QString elsewhere = touch(TestHome::scratchFolder() + QStringLiteral("/other/b.gif"));
    const QString fileUrl = QUrl::fromLocalFile(elsewhere).toString();
    struct Case
    {
        QString source;
        QString path; // "" when the source is not a local picture
    };
    // A source with "%20" and one with a plain space both lead to the same file. A source starting
    // with "//" looks like an absolute path but names a host, so it is remote, and the scheme is
    // matched in any case of letters. Relative sources are taken from the message's folder, while
    // an absolute path or file URL may lead outside it.
    const Case cases[] = {
        {QStringLiteral("pics/logo.png"), relative},
        {QStringLiteral("./pics/../pics/logo.png"), relative},
        {elsewhere, elsewhere},
        {fileUrl, elsewhere},
        {QStringLiteral("my%20pic.png"), spaced},
        {QStringLiteral("my pic.png"), spaced},
        {QStringLiteral("https://shop.example/logo.png"), QString()},
        {QStringLiteral("http://shop.example/logo.png"), QString()},
        {QStringLiteral("HTTPS://shop.example/logo.png"), QString()},
        {QStringLiteral("//cdn.shop.example/logo.png"), QString()},
        {QStringLiteral("cid:logo@shop"), QString()},
        {QStringLiteral("data:image/png;base64,iVBORw0KGgo="), QString()},
        {QString(), QString()},
    };
    for (const Case& c : cases) {
        const auto refs = MessagePictures::localReferences(imageWith(c.source), folder);
        if (c.path.isEmpty()) {
            EXPECT_TRUE(refs.isEmpty()) << c.source.toStdString();
            continue;
        }
        // Must stop here on a wrong count, because the next lines read the first reference.
        ASSERT_EQ(refs.size(), 1) << c.source.toStdString();
        EXPECT_EQ(refs[0].path, c.path) << c.source.toStdString();
        // The position and length cover the attribute's value as written, without its quotes and
        // before "%20" is decoded, so a replacement can be put in at exactly that place.
        EXPECT_EQ(imageWith(c.source).mid(refs[0].start, refs[0].length), c.source);
    }
    // A background picture counts too; the src of anything but an image does not.
    EXPECT_EQ(MessagePictures::localReferences(
                  QStringLiteral("<td background=\"pics/logo.png\"><script src=\"a.js\"></script>"),
                  folder)
                  .size(),
              1);
}

TEST(MessagePicturesTest, MissingPicturesNamedOnceAndMergedOnesLeftToTheCopies)
{
    const QString folder = TestHome::scratchFolder();
    touch(folder + QStringLiteral("/here.png"));
    // One file that exists, one missing file named twice, a remote one, a missing absolute path
    // and a source with a token. The file behind the token differs from copy to copy, so nothing
    // can be said about it yet.
    const QString html = QStringLiteral(
        "<img src=\"here.png\"><img src=\"gone.png\"><img src=\"https://x.example/a.png\">"
        "<img src=\"gone.png\"><img src='/nowhere/else.jpg'>"
        "<img src=\"&lt;&lt;Data1&gt;&gt;.png\">");
    // Missing files come as absolute paths in the order they first appear; gone.png is listed
    // once.
    EXPECT_EQ(
        MessagePictures::missing(html, folder),
        QStringList({folder + QStringLiteral("/gone.png"), QStringLiteral("/nowhere/else.jpg")}));
    EXPECT_TRUE(
        MessagePictures::missing(QStringLiteral("<img src=\"here.png\">"), folder).isEmpty());
}

TEST(MessagePicturesTest, CopyRefersToEachFileOnceByContentId)
{
    const QString folder = TestHome::scratchFolder();
    const QString logo = touch(folder + QStringLiteral("/logo.png"));
    const QString photo = touch(folder + QStringLiteral("/photo.jpg"));
    // The logo appears twice, by relative and by absolute path. Pictures are told apart by file,
    // not by source text, so both become picture1 and photo.jpg is picture2.
    const QString html = QStringLiteral("<p><img src=\"logo.png\" alt=\"L\"><img src='photo.jpg'>"
                                        "<img src=\"https://x.example/r.png\"><img src=\"%1\"></p>")
                             .arg(logo);
    const auto embedded = MessagePictures::embed(html, folder, "abc@example.com");
    ASSERT_EQ(embedded.pictures.size(), 2);
    EXPECT_EQ(embedded.pictures[0].path, logo);
    EXPECT_EQ(embedded.pictures[0].contentId, QByteArray("picture1.abc@example.com"));
    EXPECT_EQ(embedded.pictures[1].path, photo);
    // Only the sources change. The alt text, the kind of quotes and the remote picture stay as
    // they were written.
    EXPECT_EQ(embedded.html,
              QStringLiteral("<p><img src=\"cid:picture1.abc@example.com\" alt=\"L\">"
                             "<img src='cid:picture2.abc@example.com'>"
                             "<img src=\"https://x.example/r.png\">"
                             "<img src=\"cid:picture1.abc@example.com\"></p>"));
    // With no local picture the HTML comes back unchanged.
    const QString remoteOnly = QStringLiteral("<img src=\"https://x.example/r.png\">");
    EXPECT_EQ(MessagePictures::embed(remoteOnly, folder, "x@y").html, remoteOnly);
}
