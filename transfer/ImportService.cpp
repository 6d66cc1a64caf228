#include "transfer/ImportService.h"

#include "core/TextFileReader.h"
#include "datastore/AddressRules.h"
#include "datastore/BulkInsert.h"
#include "datastore/ChangeNotifier.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/ScratchTable.h"
#include "transfer/ImportSupport.h"

#include <quillet/FastCat.h>

#include <array>

namespace corvane {
namespace {

constexpr const char* MemberFields =
    "EmailAdd,FirstName,LastName,data1,data2,data3,data4,data5,data6,data7,data8,data9,data10";

// Every address of one line, in the order found.
template <typename Sink> void forEachAddress(const QString& line, Sink&& sink)
{
    long long start = 1;
    while (line.size() != start) {
        // An address that ends a sentence is read without the sentence's full stop.
        const QString address = Connections_DB::withoutClosingPunctuation(
            Connections_DB::ExtractNextEmail(line, start));
        if (Connections_DB::IsValidEmail(address))
            sink(address);
    }
}

} // namespace

ImportResult ImportService::importText(const QString& listName, const QString& path,
                                       const Progress& progress)
{
    ImportResult result = ImportSupport::startResult(listName);
    TextFileReader reader(path);
    Database& db = Connections_DB::gConnection();
    // This import's own rows: another import running beside it has its own.
    const ScratchTable staging(db, QStringLiteral("temp"));
    ImportSupport::AddressFingerprints fingerprints;
    db.transaction([&] {
        const auto rows = db.bulkInsert(QStringLiteral("temp"),
                                        {QStringLiteral("EmailAdd"), QStringLiteral("tempfield")});
        std::array<char, ImportSupport::NumberTextSize> number;
        ImportSupport::readLines(reader, progress, result, [&](const std::string& line) {
            forEachAddress(QString::fromUtf8(line), [&](const QString& address) {
                const QByteArray bytes = address.toUtf8();
                const std::string_view text(bytes.constData(), std::size_t(bytes.size()));
                if (!Connections_DB::IsImportableEmail(text)) {
                    result.skipped.push_back({reader.lineNumber(), SkipReason::NotAnAddress});
                    return;
                }
                fingerprints.add(text);
                rows->add(text);
                rows->add(ImportSupport::numberText(reader.lineNumber(), number));
                rows->endRow();
                ++result.rowsStaged;
            });
        });
        rows->finish();
    });
    ImportSupport::finish(result, progress, fingerprints);
    return result;
}

QString ImportResult::summary() const
{
    return QStringLiteral("%1 imported, %2 skipped").arg(imported).arg(skipped.size());
}

QStringList ImportResult::skippedLines(int limit) const
{
    QStringList lines;
    for (const SkippedRow& row : skipped) {
        if (lines.size() == limit) {
            lines << QStringLiteral("... and %1 more").arg(qsizetype(skipped.size()) - limit);
            break;
        }
        lines << QStringLiteral("Line %1: %2").arg(row.line).arg(reasonText(row.reason));
    }
    return lines;
}

QString ImportResult::reasonText(SkipReason reason)
{
    return reason == SkipReason::Duplicate ? QStringLiteral("duplicate")
                                           : QStringLiteral("not an address");
}

void ImportService::announceSaving(const Progress& progress)
{
    progress.finish(
        QStringLiteral("Saving imported data into database, this will take a while..."));
}

void ImportService::SaveImportedData(const QString& listName, const Progress& progress)
{
    announceSaving(progress);
    const std::string list = Connections_DB::Quote(listName).toStdString();
    const std::string fields = MemberFields;
    // The new rows are appended after the list's members, in the order they were read: rowid
    // order is the order of addition. The members already there keep their rows (and row ids),
    // so the list ends up as its previous members followed by the imported rows without being
    // copied out and back in through ImportTemp. temp is the calling import's own temporary
    // table.
    quillet::FastCat batch;
    batch.Cat("INSERT INTO Emails(List_ID," + fields + ") SELECT " + list + "," + fields +
                  " FROM temp ORDER BY rowid",
              true);
    Connections_DB::ExecuteSql(QString::fromStdString(batch.Data()), true);
    emit ChangeNotifier::instance().membersChanged();
}

} // namespace corvane
