// Decoding of text files: UTF-8 with or without byte-order mark, else Windows-1252.
#include "core/TextEncoding.h"
#include "core/TextFileReader.h"
#include "support/TestHome.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Truncate lets several tests use the same file name. The file is closed on return, so a reader
// opened next sees all the bytes.
QString writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = TestHome::scratchFolder() + QLatin1Char('/') + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
}

// Returns the lines without their line ends. The encoding is asked for before the first line is
// read, so the reader must have settled it for the whole file by then.
QStringList readAll(const QString& path, bool* windows1252 = nullptr)
{
    TextFileReader reader(path);
    if (windows1252)
        *windows1252 = reader.readsAsWindows1252();
    QStringList lines;
    std::string line;
    while (reader.readLine(line))
        lines << QString::fromUtf8(line);
    return lines;
}

TEST(TextDecoding, Utf8WithByteOrderMarkSkipsTheMark)
{
    // Starts with the opposite of the expected answer, so the check below fails if the flag is
    // never set.
    bool cp1252 = true;
    const QString path = writeFile("in.csv", "\xEF\xBB\xBFZo\xC3\xAB,x\r\n");
    EXPECT_EQ(readAll(path, &cp1252), QStringList({QString::fromUtf8("Zoë,x")}));
    EXPECT_FALSE(cp1252);
}

TEST(TextDecoding, FileThatIsNotUtf8IsReadAsWindows1252)
{
    bool cp1252 = false;
    // "José", "Müller", "€5", curly quotes: a list saved by an older spreadsheet.
    const QString path = writeFile("in.csv", "Jos\xE9,M\xFCller\r\n\x80"
                                             "5,\x93q\x94\r\n");
    // The euro sign is the single byte 0x80. Its literal is split before the 5, because "\x805"
    // would be read as one escape.
    EXPECT_EQ(readAll(path, &cp1252),
              QStringList({QString::fromUtf8("José,Müller"), QString::fromUtf8("€5,“q”")}));
    EXPECT_TRUE(cp1252);
}

TEST(TextDecoding, OneBadByteAnywhereMakesTheWholeFileWindows1252)
{
    QByteArray text = "Zo\xC3\xAB\r\n"; // valid UTF-8 at first ...
    // 3000 lines of 1002 bytes make about 3 MB, which puts the bad byte well behind the first
    // block.
    for (int i = 0; i < 3000; ++i)
        text += QByteArray(1000, 'a') + "\r\n";
    text += "caf\xE9\r\n"; // ... but not after the first read block
    bool cp1252 = false;
    const QStringList lines = readAll(writeFile("in.txt", text), &cp1252);
    EXPECT_TRUE(cp1252);
    ASSERT_EQ(lines.size(), 3002);
    // The bytes C3 AB are a valid ë in UTF-8, but here each becomes a character of its own. The
    // decision taken for the last line also holds for the first.
    EXPECT_EQ(lines[0], QString::fromUtf8("ZoÃ«"));
    EXPECT_EQ(lines[3001], QString::fromUtf8("café"));
}

TEST(TextDecoding, Utf8SequencesSplitAcrossReadBlocksStayWhole)
{
    // Put a two-byte character exactly on the reader's block boundary (1 MiB).
    QByteArray text;
    for (int i = 0; i < 1023; ++i)
        text += QByteArray(1022, 'a') + "\r\n";
    // 1023 lines of 1024 bytes and 1023 more bytes make 1048575, one short of 1 MiB. C3 is
    // therefore the last byte of the first block and AB the first byte of the next.
    text += QByteArray(1023, 'b') + "\xC3\xAB\r\n";
    ASSERT_EQ(text.indexOf("\xC3"), 1024 * 1024 - 1);
    bool cp1252 = true;
    const QStringList lines = readAll(writeFile("in.txt", text), &cp1252);
    EXPECT_FALSE(cp1252);
    ASSERT_EQ(lines.size(), 1024);
    EXPECT_TRUE(lines[1023].endsWith(QString::fromUtf8("bë")));
}

// The bytes end at the first zero byte, so a case cannot contain one.
struct Utf8Case
{
    const char* bytes;
    bool valid;
};

class Utf8Validation : public ::testing::TestWithParam<Utf8Case>
{
};

TEST_P(Utf8Validation, AcceptsOnlyWellFormedUtf8)
{
    Utf8Validator validator;
    validator.feed(GetParam().bytes);
    // The verdict has to wait for finish(): a lone C3 could still be completed by a further byte,
    // and only the end of the input shows that it was cut short.
    EXPECT_EQ(validator.finish(), GetParam().valid) << GetParam().bytes;
}

// F4 90 80 80 would encode U+110000, one past the last code point. In the last case E9 announces a
// three-byte sequence, but the letter t cannot continue it.
INSTANTIATE_TEST_SUITE_P(Bytes, Utf8Validation,
                         ::testing::Values(Utf8Case{"plain", true}, Utf8Case{"\xC3\xAB", true},
                                           Utf8Case{"\xE2\x82\xAC", true},
                                           Utf8Case{"\xF0\x9F\x98\x80", true},
                                           Utf8Case{"\xC3", false},         // cut short
                                           Utf8Case{"\xC0\xAF", false},     // overlong
                                           Utf8Case{"\xE0\x80\xAF", false}, // overlong
                                           Utf8Case{"\xED\xA0\x80", false}, // surrogate
                                           Utf8Case{"\xF4\x90\x80\x80", false},
                                           Utf8Case{"\xE9t\xE9", false}));

struct DecodeCase
{
    QByteArray bytes;
    const char* text; // UTF-8
};

class DecodeFileText : public ::testing::TestWithParam<DecodeCase>
{
};

// A byte-order mark is dropped even when the rest is not UTF-8: EF BB BF E9 gives just é, with E9
// read as Windows-1252.
TEST_P(DecodeFileText, ReadsUtf8ElseWindows1252)
{
    EXPECT_EQ(TextEncoding::decodeFileText(GetParam().bytes), QString::fromUtf8(GetParam().text));
}

// The bytes 0x80 to 0x9F are where Windows-1252 differs from Latin-1; its five unassigned
// bytes become the control characters of the same code.
INSTANTIATE_TEST_SUITE_P(Files, DecodeFileText,
                         ::testing::Values(DecodeCase{"", ""}, DecodeCase{"\xEF\xBB\xBF", ""},
                                           DecodeCase{"\xEF\xBB\xBFZo\xC3\xAB", "Zo\xC3\xAB"},
                                           DecodeCase{"Zo\xC3\xAB\r\n", "Zo\xC3\xAB\r\n"},
                                           DecodeCase{"\x80\x8A\x9F\xE9",
                                                      "\xE2\x82\xAC\xC5\xA0\xC5\xB8\xC3\xA9"},
                                           DecodeCase{QByteArray("\x81\x8D\x8F\x90\x9D", 5),
                                                      "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
                                           DecodeCase{"\xEF\xBB\xBF\xE9", "\xC3\xA9"}));

TEST(TextDecoding, AppendKeepsWhatIsThereAndAddsTheConvertedBytes)
{
    std::string out = "x";
    // The length 4 is given so that the zero byte at the end is included. Each curly quote grows
    // to three bytes, so the result has 1 + 3 + 1 + 3 + 1 = 9.
    TextEncoding::appendWindows1252AsUtf8(std::string_view("\x93q\x94\0", 4), out);
    EXPECT_EQ(out, std::string("x\xE2\x80\x9Cq\xE2\x80\x9D\0", 9));
}

} // namespace
