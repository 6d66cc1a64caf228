// Text encodings of import files arrive intact in the lists.
#include "TransferFixture.h"

#include "transfer/CsvImportService.h"
#include "transfer/ImportService.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

TEST(Encoding, Windows1252NamesArriveIntactInTheList)
{
    TransferFixture::makeList("people");
    const QString path = TransferFixture::writeFile("in.csv", "a@b.co,Jos\xE9,Nu\xF1"
                                                              "ez\r\n");
    CsvImportService::importCsv("people", path, CsvColumnMap{});
    EXPECT_EQ(
        TransferFixture::members("people")[0],
        TransferFixture::row({"a@b.co", QString::fromUtf8("José"), QString::fromUtf8("Nuñez")}));
}

TEST(Encoding, TextImportReadsWindows1252Too)
{
    TransferFixture::makeList("people");
    const QString path = TransferFixture::writeFile("in.txt", "Ren\xE9 <rene@b.co>\r\n");
    ImportService::importText("people", path);
    EXPECT_EQ(TransferFixture::addresses("people"), QStringList({"rene@b.co"}));
}

} // namespace
