// Message files: the format table, template headers, writing from an offset, message folders.
#include "core/Error.h"
#include "datastore/Connections_DB.h"
#include "lists/MemberColumns.h"
#include "messages/MessageFields.h"
#include "messages/MessageFolder.h"
#include "messages/modTextFormats.h"
#include "support/ScratchFiles.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::readBytes;
using corvane::test::scratchPath;
using corvane::test::TestHome;
using corvane::test::writeBytes;

namespace {

// Checks message files on disk: the format code an ending gives, the bytes of a template header,
// writes and reads that start at an offset, and what a message folder lists and deletes. The file
// tests put known bytes in a scratch path, call one function and read the file back. errorNumber
// runs a lambda and turns a thrown Error into its number, or 0 when none was thrown, so a failure
// can be compared with one ErrorCode.
long long errorNumber(const std::function<void()>& work)
{
    try {
        work();
    } catch (const Error& error) {
        return error.number();
    }
    return 0;
}

} // namespace

TEST(GetTextFormat, EndingsDecideTheFormatCode)
{
    // Case is ignored and the last ending counts: "a.html.txt" is text, code 1. A bare "rtf" has
    // no dot and so no ending, and an unlisted ending such as .docx also falls back to 1.
    const struct
    {
        const char* path;
        short code;
    } cases[] = {
        {"note.txt", 1},   {"NOTE.TXT", 1},
        {"no_ending", 1},  {"", 1},
        {"a.txm", 3},      {"/x/Template.TXM", 3},
        {"in.rtf", 5},     {"IN.Rtf", 5},
        {"page.html", 4},  {"PAGE.HTM", 4},
        {"page.xhtml", 4}, {"letter.doc", 9},
        {"data.xml", 10},  {"look.css", 11},
        {"print.PDF", 12}, {"archive.docx", 1},
        {"a.html.txt", 1}, {"rtf", 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(modTextFormats::GetTextFormat(QString::fromUtf8(c.path)), c.code) << c.path;
}

TEST(TemplateFile, HeaderIsTheMarkThePathAndCrLf)
{
    // The path is 15 characters long, so the header is 4 + 15 + 2 = 21 bytes and CR and LF stand
    // at 19 and 20.
    const QByteArray header = modTextFormats::templateHeader(QStringLiteral("\\email_list.mdb"));
    ASSERT_EQ(header.size(), 21);
    EXPECT_EQ(header.left(4), QByteArray::fromHex("A05B0000"));
    EXPECT_EQ(header.mid(4, 15), QByteArray("\\email_list.mdb"));
    EXPECT_EQ(header.at(19), '\r');
    EXPECT_EQ(header.at(20), '\n');
}

TEST(TemplateFile, WrittenHeaderUsesTheDatabasePathAndGivesTheDocumentOffset)
{
    const QString path = scratchPath(QStringLiteral("t.ttx"));
    writeBytes(path, QByteArray(100, 'x')); // an older file of that name is replaced
    const qint64 offset = modTextFormats::writeTemplateHeader(path);
    const QString dbPath = Connections_DB::gDbPath();
    // The offset is the length of the header, so the document's first byte goes right after the
    // CrLf. One byte is counted for each character of the path.
    EXPECT_EQ(offset, 4 + dbPath.size() + 2);
    EXPECT_EQ(readBytes(path), QByteArray::fromHex("A05B0000") + dbPath.toLatin1() + "\r\n");
}

TEST(MessageFileBytes, WritingFromAnOffsetKeepsTheBytesBeforeIt)
{
    const QString path = scratchPath(QStringLiteral("m.bin"));
    writeBytes(path, "HEADER--old document that is longer");
    // "HEADER--" is 8 bytes, so offset 8 keeps it whole. The old text is longer than the new one
    // and must be cut off, not left as a tail after "new".
    modTextFormats::writeFrom(path, 8, "new");
    EXPECT_EQ(readBytes(path), QByteArray("HEADER--new"));
    modTextFormats::writeFrom(path, 0, "whole");
    EXPECT_EQ(readBytes(path), QByteArray("whole"));
    EXPECT_EQ(modTextFormats::readFrom(path, 2), QByteArray("ole"));
}

TEST(MessageFileBytes, FailuresSayWhy)
{
    const QString path = scratchPath(QStringLiteral("short.bin"));
    writeBytes(path, "abc");
    // Offset 10 lies beyond the 3 bytes of the file. That is an error, not a gap to fill, and the
    // file stays as it was.
    EXPECT_EQ(errorNumber([&] { modTextFormats::writeFrom(path, 10, "x"); }),
              ErrorCode::PathAccess);
    EXPECT_EQ(readBytes(path), QByteArray("abc"));
    EXPECT_EQ(errorNumber([&] { modTextFormats::readFrom(scratchPath(QStringLiteral("none"))); }),
              ErrorCode::FileNotFound);
    // A missing folder is not created for the write.
    EXPECT_EQ(errorNumber([&] {
                  modTextFormats::writeFrom(scratchPath(QStringLiteral("no/such/folder.txt")), 0,
                                            "x");
              }),
              ErrorCode::PathAccess);
}

TEST(MessageFolder, ListsHtmlAndTextFilesByName)
{
    const QString folder = scratchPath(QStringLiteral("msgs"));
    // A folder with a fitting name, to show that the listing takes files only.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub.txt")));
    for (const char* name : {"b.html", "A.TXT", "c.htm", "d.rtf", "e.txt.bak", "C.txt"})
        writeBytes(folder + QLatin1Char('/') + QString::fromLatin1(name), "x");
    // The order ignores case: by character code "C.txt" would come before "b.html". "c.htm" is not
    // listed, and "e.txt.bak" is judged by its last ending.
    EXPECT_EQ(MessageFolder::messageFiles(folder), QStringList({"A.TXT", "b.html", "C.txt"}));
    EXPECT_TRUE(MessageFolder::messageFiles(scratchPath(QStringLiteral("missing"))).isEmpty());
}

TEST(MessageFolder, DeletesAFileAndSaysWhenItCannot)
{
    const QString folder = TestHome::scratchFolder();
    writeBytes(scratchPath(QStringLiteral("gone.txt")), "x");
    MessageFolder::deleteFile(folder, QStringLiteral("gone.txt"));
    EXPECT_FALSE(QFile::exists(scratchPath(QStringLiteral("gone.txt"))));
    EXPECT_EQ(errorNumber([&] { MessageFolder::deleteFile(folder, QStringLiteral("gone.txt")); }),
              ErrorCode::FileNotFound);
}

TEST(MessageFields, AreTheColumnsOfEmailsInOrder)
{
    EXPECT_EQ(MessageFields::names(), MemberColumns::names());
    EXPECT_EQ(MessageFields::token(QStringLiteral("FirstName")), "<<FirstName>>");
}
