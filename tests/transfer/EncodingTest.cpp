// Text encodings of import files arrive intact in the lists.
#include "TransferFixture.h"

#include "core/TextEncoding.h"
#include "core/TextFileReader.h"
#include "transfer/CsvImportService.h"
#include "transfer/ImportService.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Writes files as raw Windows-1252 or UTF-16 bytes and checks that the text comes out with the
// same characters. The Windows-1252 files hold bytes that are not valid UTF-8 and go through both
// the CSV and the text import. The UTF-16 tests run once for each byte order and take their bytes
// from Utf16Files::encode, which puts the byte-order mark in front. They cover the line reader,
// both imports and the decoding of message text.
TEST(Encoding, Windows1252NamesArriveIntactInTheList)
{
    TestData::list("people");
    // The literal is split after \xF1 because a hex escape takes in every hex digit that follows,
    // and the "e" of "ez" is one.
    const QString path = TransferFixture::writeFile("in.csv", "a@b.co,Jos\xE9,Nu\xF1"
                                                              "ez\r\n");
    CsvImportService::importCsv("people", path, CsvColumnMap{});
    EXPECT_EQ(
        TransferFixture::members("people")[0],
        TransferFixture::row({"a@b.co", QString::fromUtf8("José"), QString::fromUtf8("Nuñez")}));
}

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
    // This becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    QStringConverter::Encoding encoding;
};

class Utf16Files : public ::testing::TestWithParam<Utf16Case>
{
protected:
    // text in the case's UTF-16 byte order, after its byte-order mark.
    QByteArray encode(const QString& text) const
    {
        // The encoder writes the mark before its first output only, so a new one is made for each
        // call.
        QStringEncoder encoder(GetParam().encoding, QStringConverter::Flag::WriteBom);
        return encoder.encode(text);
    }
};

TEST_P(Utf16Files, AreReadLineByLine)
{
    // The text mixes CR LF, a lone LF and a lone CR, and its last line has no end. The emoji takes
    // two UTF-16 units.
    const QByteArray bytes = encode(QString::fromUtf8("Zoë,x\r\n日本,y\n😀\rlast"));
    const QString path = TransferFixture::writeFile("in.txt", bytes);
    TextFileReader reader(path);
    EXPECT_FALSE(reader.readsAsWindows1252());
    QStringList lines;
    std::string line;
    // Lines arrive as UTF-8 whatever the encoding of the file.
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
    // The second import adds to the same list, and its one line yields two members, one for each
    // address.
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
    // The mark must not show up in the decoded text, while the CR LF stays.
    EXPECT_EQ(TextEncoding::decodeFileText(encode(text)), text);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, Utf16Files,
                         ::testing::Values(Utf16Case{"little_endian", QStringConverter::Utf16LE},
                                           Utf16Case{"big_endian", QStringConverter::Utf16BE}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

} // namespace
