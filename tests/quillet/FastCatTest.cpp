/*
 * Checks a text builder that collects pieces in memory or, once bound to a file, writes them out
 * in blocks and keeps the rest buffered. Data() must return the whole text in both modes, so in
 * file mode it has to join what was written with what is still buffered. Closing, rebinding or
 * destroying the object finishes the file, which is why many tests end an inner scope before
 * reading the bytes back.
 */
#include "quillet/FastCat.h"
#include "quillet/Error.h"

#include "TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using quillet::FastCat;

TEST(FastCat, ThousandsOfPiecesGiveTheirConcatenation)
{
    FastCat cat;
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        const std::string piece = std::to_string(i * 7919) + (i % 3 ? "," : "");
        cat.Concatenate(piece);
        expected += piece;
    }
    cat.Concatenate("");
    EXPECT_EQ(cat.Data(), expected);
    // A NUL here would mean that unfilled buffer space had leaked into the text.
    EXPECT_EQ(cat.Data().find('\0'), std::string::npos);
}

TEST(FastCat, CatAddsCrLfOnlyWhenAsked)
{
    FastCat a;
    a.Cat("x", true);
    a.Cat("y");
    // An empty piece still gets its line end, so this call closes the line begun by "y".
    a.Cat("", true);
    EXPECT_EQ(a.Data(), "x\r\ny\r\n");
}

TEST(FastCat, SettingDataStartsANewText)
{
    FastCat cat;
    cat.Cat("old text");
    cat.SetData("");
    cat.Cat("new");
    EXPECT_EQ(cat.Data(), "new");
    cat.SetData("abc");
    cat.Cat("d");
    EXPECT_EQ(cat.Data(), "abcd");
}

TEST(FastCat, FileModeKeepsAtMostOneBlockInMemory)
{
    TempDir dir;
    const std::string path = dir.file("out.txt");
    std::string expected;
    {
        FastCat cat;
        cat.SetFilename(path);
        ASSERT_TRUE(cat.IsFileOpen()) << cat.LastError();
        for (int i = 0; i < 1000; ++i) {
            const std::string piece = "0123456789";
            cat.Concatenate(piece);
            expected += piece;
            ASSERT_LE(cat.BufferedSize(), FastCat::BlockSize);
        }
        cat.Concatenate(std::string(50000, 'L')); // one long piece
        expected += std::string(50000, 'L');
        EXPECT_LE(cat.BufferedSize(), FastCat::BlockSize);
        EXPECT_EQ(cat.Data(), expected);
        cat.Cat("tail"); // Data() must leave the file ready for more
        expected += "tail";
        EXPECT_EQ(cat.Data(), expected);
    }
    EXPECT_EQ(readBytes(path), expected);
}

TEST(FastCat, TextBeforeBindingGoesToTheFile)
{
    TempDir dir;
    {
        FastCat cat;
        // 9000 characters are more than one block, so binding has to write out part of the text
        // already held.
        cat.Cat(std::string(9000, 'p'));
        cat.SetFilename(dir.file("f.txt"));
        EXPECT_LE(cat.BufferedSize(), FastCat::BlockSize);
        cat.Cat("!");
    }
    EXPECT_EQ(readBytes(dir.file("f.txt")), std::string(9000, 'p') + "!");
}

TEST(FastCat, AppendFileKeepsOrReplacesOldContent)
{
    TempDir dir;
    const std::string path = dir.file("a.txt");
    for (const bool append : {false, true}) {
        writeBytes(path, "old,");
        {
            FastCat cat;
            // The flag comes before SetFilename, which opens the file with or without its old
            // content.
            cat.SetAppendFile(append);
            cat.SetFilename(path);
            cat.Cat("new");
            EXPECT_EQ(cat.Data(), append ? "old,new" : "new");
        }
        EXPECT_EQ(readBytes(path), append ? "old,new" : "new");
    }
}

TEST(FastCat, SetDataInFileModeKeepsWhatWasWritten)
{
    TempDir dir;
    {
        FastCat cat;
        cat.SetFilename(dir.file("d.txt"));
        cat.Cat(std::string(5000, 'a'));
        // Of the 5000 letters 4096 are already in the file, so SetData replaces just the 904 still
        // buffered.
        cat.SetData("B");
        EXPECT_EQ(cat.Data(), std::string(4096, 'a') + "B");
    }
    EXPECT_EQ(readBytes(dir.file("d.txt")), std::string(4096, 'a') + "B");
}

TEST(FastCat, RebindingFinishesThePreviousFile)
{
    TempDir dir;
    FastCat cat;
    cat.SetFilename(dir.file("1.txt"));
    cat.Cat("first");
    cat.SetFilename(dir.file("2.txt"));
    // The object is still alive here, so the switch to the second file must itself have written
    // "first" out.
    EXPECT_EQ(readBytes(dir.file("1.txt")), "first");
    cat.Cat("second");
    EXPECT_EQ(cat.Data(), "second");
    cat.Close();
    EXPECT_EQ(readBytes(dir.file("2.txt")), "second");
    EXPECT_FALSE(cat.IsFileOpen());
    EXPECT_EQ(cat.Data(), "");
}

TEST(FastCat, UnopenableFileLeavesMemoryMode)
{
    TempDir dir;
    FastCat cat;
    cat.SetFilename(dir.file("no/such/folder/x.txt"));
    // A failed open does not throw: it shows up in LastError(), and the object goes on in memory.
    EXPECT_FALSE(cat.IsFileOpen());
    EXPECT_FALSE(cat.LastError().empty());
    cat.Cat("still works");
    EXPECT_EQ(cat.Data(), "still works");
}

TEST(FastCat, BreakReachedEveryBreakLineLines)
{
    FastCat cat;
    int raised = 0;
    cat.SetBreakReached([&] { ++raised; });
    cat.SetBreakLine(3);
    // One piece with five line ends raises the event once; the three single lines after it bring
    // the count to 8 and raise it again.
    cat.Cat("1\r\n2\r\n3\r\n4\r\n5\r\n");
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(cat.LineNo(), 5);
    for (int i = 0; i < 3; ++i)
        cat.Cat("x", true);
    EXPECT_EQ(raised, 2);
    cat.Cat("no line end");
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(cat.LineNo(), 8);
}

TEST(FastCat, NoCountingWhileBreakLineIsZero)
{
    FastCat cat;
    int raised = 0;
    cat.SetBreakReached([&] { ++raised; });
    // No break line has been set, so two line ends leave the counter at 0 even with a callback
    // installed.
    cat.Cat("a\r\nb\r\n");
    EXPECT_EQ(cat.LineNo(), 0);
    EXPECT_EQ(raised, 0);
}

TEST(FastCat, TemporaryFileIsPrivateAndDeletedUnwritten)
{
    std::string path;
    {
        FastCat cat;
        cat.SetTemporary(true);
        ASSERT_TRUE(cat.IsFileOpen()) << cat.LastError();
        EXPECT_TRUE(cat.Temporary());
        path = cat.Filename();
        const std::string name = std::filesystem::path(path).filename().string();
        EXPECT_EQ(name.size(), 8u);
        EXPECT_EQ(name.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        struct stat st
        {
        };
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // The mask drops the file type bits; 0600 lets only the owner read and write.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        cat.Cat(std::string(10000, 't'));
        EXPECT_EQ(cat.Data(), std::string(10000, 't'));
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(FastCat, TemporaryIgnoredWhileAFileIsOpenAndClearingKeepsTheFile)
{
    TempDir dir;
    {
        FastCat cat;
        cat.SetFilename(dir.file("keep.txt"));
        // A bound file wins: the call must not replace it or mark it for deletion.
        cat.SetTemporary(true);
        EXPECT_FALSE(cat.Temporary());
        EXPECT_EQ(cat.Filename(), dir.file("keep.txt"));
        cat.Cat("kept");
    }
    EXPECT_EQ(readBytes(dir.file("keep.txt")), "kept");
    std::string path;
    {
        FastCat cat;
        cat.SetTemporary(true);
        // Clearing the flag before destruction turns the temporary file into an ordinary one, so
        // the test has to delete it itself.
        cat.SetTemporary(false);
        path = cat.Filename();
        cat.Cat("now kept");
    }
    EXPECT_EQ(readBytes(path), "now kept");
    std::filesystem::remove(path);
}
