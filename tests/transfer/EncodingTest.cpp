// Text encodings of import files: UTF-8 with or without byte-order mark, Windows-1252.
#include "TransferFixture.h"

#include "transfer/CsvImportService.h"
#include "transfer/ImportService.h"
#include "transfer/TextEncoding.h"
#include "transfer/TextFileReader.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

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

TEST(Encoding, Utf8WithByteOrderMarkSkipsTheMark)
{
    bool cp1252 = true;
    const QString path = TransferFixture::writeFile("in.csv", "\xEF\xBB\xBFZo\xC3\xAB,x\r\n");
    EXPECT_EQ(readAll(path, &cp1252), QStringList({QString::fromUtf8("Zoë,x")}));
    EXPECT_FALSE(cp1252);
}

TEST(Encoding, FileThatIsNotUtf8IsReadAsWindows1252)
{
    bool cp1252 = false;
    // "José", "Müller", "€5", curly quotes: a list saved by an older spreadsheet.
    const QString path = TransferFixture::writeFile("in.csv", "Jos\xE9,M\xFCller\r\n\x80"
                                                              "5,\x93q\x94\r\n");
    EXPECT_EQ(readAll(path, &cp1252),
              QStringList({QString::fromUtf8("José,Müller"), QString::fromUtf8("€5,“q”")}));
    EXPECT_TRUE(cp1252);
}

TEST(Encoding, Windows1252NamesArriveIntactInTheList)
{
    TestData::list("people");
    const QString path = TransferFixture::writeFile("in.csv", "a@b.co,Jos\xE9,Nu\xF1"
                                                              "ez\r\n");
    CsvImportService::importCsv("people", path, CsvColumnMap{});
    EXPECT_EQ(
        TransferFixture::members("people")[0],
        TransferFixture::row({"a@b.co", QString::fromUtf8("José"), QString::fromUtf8("Nuñez")}));
}

TEST(Encoding, OneBadByteAnywhereMakesTheWholeFileWindows1252)
{
    QByteArray text = "Zo\xC3\xAB\r\n"; // valid UTF-8 at first ...
    for (int i = 0; i < 3000; ++i)
        text += QByteArray(1000, 'a') + "\r\n";
    text += "caf\xE9\r\n"; // ... but not after the first read block
    bool cp1252 = false;
    const QStringList lines = readAll(TransferFixture::writeFile("in.txt", text), &cp1252);
    EXPECT_TRUE(cp1252);
    ASSERT_EQ(lines.size(), 3002);
    EXPECT_EQ(lines[0], QString::fromUtf8("ZoÃ«"));
    EXPECT_EQ(lines[3001], QString::fromUtf8("café"));
}

TEST(Encoding, Utf8SequencesSplitAcrossReadBlocksStayWhole)
{
    // Put a two-byte character exactly on the reader's block boundary (1 MiB).
    QByteArray text;
    for (int i = 0; i < 1023; ++i)
        text += QByteArray(1022, 'a') + "\r\n";
    text += QByteArray(1023, 'b') + "\xC3\xAB\r\n";
    ASSERT_EQ(text.indexOf("\xC3"), 1024 * 1024 - 1);
    bool cp1252 = true;
    const QStringList lines = readAll(TransferFixture::writeFile("in.txt", text), &cp1252);
    EXPECT_FALSE(cp1252);
    ASSERT_EQ(lines.size(), 1024);
    EXPECT_TRUE(lines[1023].endsWith(QString::fromUtf8("bë")));
}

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
    EXPECT_EQ(validator.finish(), GetParam().valid) << GetParam().bytes;
}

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

TEST(Encoding, TextImportReadsWindows1252Too)
{
    TestData::list("people");
    const QString path = TransferFixture::writeFile("in.txt", "Ren\xE9 <rene@b.co>\r\n");
    ImportService::importText("people", path);
    EXPECT_EQ(TransferFixture::addresses("people"), QStringList({"rene@b.co"}));
}

} // namespace

namespace {

struct Utf16Case
{
    const char* name;
    QStringConverter::Encoding encoding;
};

class Utf16Files : public ::testing::TestWithParam<Utf16Case>
{
protected:
    // text in the case's UTF-16 byte order, after its byte-order mark.
    QByteArray encode(const QString& text) const
    {
        QStringEncoder encoder(GetParam().encoding, QStringConverter::Flag::WriteBom);
        return encoder.encode(text);
    }
};

TEST_P(Utf16Files, AreReadLineByLine)
{
    const QByteArray bytes = encode(QString::fromUtf8("Zoë,x\r\n日本,y\n😀\rlast"));
    const QString path = TransferFixture::writeFile("in.txt", bytes);
    TextFileReader reader(path);
    EXPECT_FALSE(reader.readsAsWindows1252());
    QStringList lines;
    std::string line;
    while (reader.readLine(line))
        lines << QString::fromUtf8(line);
    EXPECT_EQ(lines, QStringList({QString::fromUtf8("Zoë,x"), QString::fromUtf8("日本,y"),
                                  QString::fromUtf8("😀"), "last"}));
    // The progress counts the file's own bytes.
    EXPECT_EQ(reader.consumed(), bytes.size());
}

TEST_P(Utf16Files, AreImportedAsTextAndAsCsv)
{
    TestData::list("people");
    const QString csv = TransferFixture::writeFile(
        "in.csv", encode(QString::fromUtf8("a@b.co,Zoë,\"Lee, 日本\"\r\n")));
    CsvImportService::importCsv("people", csv, CsvColumnMap{});
    const QString text = TransferFixture::writeFile(
        "in.txt", encode(QString::fromUtf8("write to c@d.co or <e@f.co>\r\n")));
    ImportService::importText("people", text);
    EXPECT_EQ(
        TransferFixture::members("people"),
        QList<QStringList>({TransferFixture::row({"a@b.co", QString::fromUtf8("Zoë"),
                                                  QString::fromUtf8("Lee, 日本")}),
                            TransferFixture::row({"c@d.co"}), TransferFixture::row({"e@f.co"})}));
}

TEST_P(Utf16Files, AreDecodedAsMessageText)
{
    const QString text = QString::fromUtf8("<p>Grüße, 日本 😀</p>\r\n");
    EXPECT_EQ(TextEncoding::decodeFileText(encode(text)), text);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, Utf16Files,
                         ::testing::Values(Utf16Case{"little_endian", QStringConverter::Utf16LE},
                                           Utf16Case{"big_endian", QStringConverter::Utf16BE}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
