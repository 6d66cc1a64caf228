// The progress scale of imports: bytes of the file scaled down to at most 10,000 steps.
#include "TransferFixture.h"

#include "core/Progress.h"
#include "transfer/CsvImportService.h"
#include "transfer/ImportService.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// One row of the table: a scale built for total bytes must report this divisor and this maximum.
struct ScaleCase
{
    long long total;
    long long divisor;
    long long maximum;
};

class Scale : public ::testing::TestWithParam<ScaleCase>
{
};

TEST_P(Scale, DividesByTheSmallestPowerOfTenThatFits)
{
    const ProgressScale scale(GetParam().total);
    EXPECT_EQ(scale.divisor(), GetParam().divisor);
    EXPECT_EQ(scale.maximum(), GetParam().maximum);
}

// The rows sit around the limit: 10000 still fits undivided, while 10001 needs the divisor 10.
// 60000000 over 1000 would be 60000, still too many, so the divisor goes up to 10000. The last row
// shows that the maximum is rounded to the nearest step: 1234.57 becomes 1235.
INSTANTIATE_TEST_SUITE_P(Counts, Scale,
                         ::testing::Values(ScaleCase{0, 1, 0}, ScaleCase{9999, 1, 9999},
                                           ScaleCase{10000, 1, 10000}, ScaleCase{10001, 10, 1000},
                                           ScaleCase{250000, 100, 2500},
                                           ScaleCase{60000000, 10000, 6000},
                                           ScaleCase{123456789012LL, 100000000, 1235}));

TEST(Progress, A250000ByteFileGivesMaximum2500AndEachLineItsLengthPlus2Over100)
{
    TestData::list("people");
    // 2,500 lines of 98 characters and CR LF: 250,000 bytes.
    QByteArray text;
    // Each address has 18 characters, so 80 spaces fill the line to 98.
    for (int i = 0; i < 2500; ++i) {
        QByteArray line =
            QStringLiteral("m%1@example.com").arg(i, 5, 10, QLatin1Char('0')).toUtf8();
        text += line + QByteArray(98 - line.size(), ' ') + "\r\n";
    }
    ASSERT_EQ(text.size(), 250000);
    const QString path = TransferFixture::writeFile("in.txt", text);

    long long maximum = -1;
    QList<long long> values;
    QString firstText;
    QString finishing;
    Progress progress;
    progress.start = [&](long long value) { maximum = value; };
    progress.step = [&](long long value, const QString& description) {
        // Only the first description is kept; all the values are.
        if (values.isEmpty())
            firstText = description;
        values << value;
        return true;
    };
    progress.finishing = [&](const QString& description) { finishing = description; };

    const ImportResult result = ImportService::importText("people", path, progress);

    EXPECT_EQ(result.gained(), 2500);
    EXPECT_EQ(maximum, 2500);
    // Each line is 100 bytes and the divisor is 100, so line i+1 must report exactly step i+1.
    ASSERT_EQ(values.size(), 2500);
    for (int i = 0; i < values.size(); ++i)
        ASSERT_EQ(values[i], i + 1);
    // The description is the first 25 characters of the line, here the address and 7 spaces, with
    // three dots after them.
    EXPECT_EQ(firstText, "m00000@example.com       ...");
    EXPECT_EQ(finishing, "Saving imported data into database, this will take a while...");
}

TEST(Progress, CsvImportCountsTheSkippedHeaderLineToo)
{
    TestData::list("people");
    const QString path = TransferFixture::writeFile("in.csv", "Email,First\r\na@b.co,A\r\n");
    QList<long long> values;
    QStringList texts;
    Progress progress;
    // Only step is set here; start and finishing stay unset.
    progress.step = [&](long long value, const QString& text) {
        values << value;
        texts << text;
        return true;
    };
    CsvColumnMap columns;
    columns.firstLineIsHeader = true;
    CsvImportService::importCsv("people", path, columns, progress);
    // At 23 bytes the divisor is 1, so the steps are plain bytes. The header gives 11 + 2 = 13 and
    // the second line adds 8 + 2 = 10.
    EXPECT_EQ(values, QList<long long>({13, 23}));
    // The dots follow even when the line is short enough to be shown whole.
    EXPECT_EQ(texts, QStringList({"Email,First...", "a@b.co,A..."}));
}

} // namespace
