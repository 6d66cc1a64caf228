#include "transfer/ImportSupport.h"

#include "core/Error.h"
#include "core/Progress.h"
#include "core/TestPause.h"
#include "core/TextFileReader.h"
#include "datastore/ChangeNotifier.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"
#include "lists/ListCatalog.h"
#include "transfer/ImportService.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <charconv>

namespace corvane::ImportSupport {

QString requireList(const QString& listName)
{
    const QString stored = ListCatalog::storedName(listName);
    if (stored.isEmpty()) {
        throw Error(ListError::NoSuchList,
                    QStringLiteral("The list '%1' does not exist.").arg(listName.trimmed()));
    }
    return stored;
}

ImportResult startResult(const QString& listName)
{
    ImportResult result;
    result.list = requireList(listName);
    result.membersBefore = ListCatalog::memberCount(result.list);
    result.membersAfter = result.membersBefore;
    return result;
}

void readLines(TextFileReader& reader, const Progress& progress, ImportResult& result,
               const std::function<void(const std::string& line)>& takeLine)
{
    const ProgressScale scale(reader.size());
    progress.begin(scale.maximum());
    std::string line;
    long long shown = -1;
    while (reader.readLine(line)) {
        ++result.linesRead;
        takeLine(line);
        // Reported when the bar moves: at most about 10,000 times, whatever the file's size.
        const long long value = scale.position(reader.consumed());
        if (value != shown) {
            shown = value;
            if (!progress.report(value, lineDescription(line))) {
                result.stopped = true;
                return;
            }
        }
    }
    reader.checkUnchanged();
}

void pauseForTest()
{
    // Lets a test hold an import between reading its file and merging the rows, to run a
    // second import in that gap: the import says it is waiting by creating <path>.waiting and
    // goes on once <path>.go exists (or after a minute).
    corvane::pauseForTest("CORVANE_TEST_IMPORT_PAUSE");
}

namespace {

// The rows of temp that repeat an earlier row's address. Grouping finds the first row of each
// address in one sort, whatever the file's size.
const char* const RepeatedInFile = "rowid NOT IN (SELECT min(rowid) FROM temp GROUP BY EmailAdd)";
// The rows of temp whose address the list holds; only asked when the list has members.
const char* const InTheList = "EmailAdd IN (SELECT EmailAdd FROM Emails WHERE List_ID=?)";

void dropDuplicates(ImportResult& result, bool mayRepeatInFile)
{
    Database& db = Connections_DB::gConnection();
    std::vector<long long> rowIds;
    db.transaction([&] {
        // One pass finds them; a file without repeats into an empty list (the common first
        // import) costs no query at all.
        const bool againstList = listHasMembers(result.list);
        if (!mayRepeatInFile && !againstList)
            return;
        QStringList conditions;
        if (mayRepeatInFile)
            conditions << QLatin1String(RepeatedInFile);
        if (againstList)
            conditions << QLatin1String(InTheList);
        const QString condition = conditions.join(QStringLiteral(" OR "));
        {
            Statement rows = db.prepare(
                QStringLiteral("SELECT rowid, tempfield FROM temp WHERE %1 ORDER BY rowid")
                    .arg(condition));
            if (againstList)
                rows.bindText(1, result.list);
            while (rows.step()) {
                rowIds.push_back(rows.integer(0));
                result.skipped.push_back({rows.text(1).toLongLong(), SkipReason::Duplicate});
            }
        }
        // A few rows go one by one; many (a file imported again) in one statement.
        constexpr std::size_t OneByOne = 1000;
        if (rowIds.size() > OneByOne) {
            Statement remove =
                db.prepare(QStringLiteral("DELETE FROM temp WHERE %1").arg(condition));
            if (againstList)
                remove.bindText(1, result.list);
            remove.exec();
            return;
        }
        Statement remove = db.prepare(QStringLiteral("DELETE FROM temp WHERE rowid=?"));
        for (const long long id : rowIds) {
            remove.bindInt(1, id);
            remove.exec();
        }
    });
    result.imported = result.rowsStaged - static_cast<long long>(rowIds.size());
    std::stable_sort(result.skipped.begin(), result.skipped.end(),
                     [](const SkippedRow& a, const SkippedRow& b) { return a.line < b.line; });
}

} // namespace

void AddressFingerprints::add(std::string_view address)
{
    // FNV-1a over the folded address: ASCII letters in lower case, each run of other
    // (non-ASCII) bytes as one mark.
    std::uint64_t hash = 14695981039346656037ull;
    bool inRun = false;
    for (const char c : address) {
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            if (inRun)
                continue;
            inRun = true;
            byte = 0x80;
        } else {
            inRun = false;
            if (byte >= 'A' && byte <= 'Z')
                byte = static_cast<unsigned char>(byte + 32);
        }
        hash = (hash ^ byte) * 1099511628211ull;
    }
    m_values.push_back(hash);
}

bool AddressFingerprints::mayRepeat()
{
    std::sort(m_values.begin(), m_values.end());
    return std::adjacent_find(m_values.begin(), m_values.end()) != m_values.end();
}

bool listHasMembers(const QString& list)
{
    Statement any = Connections_DB::gConnection().prepare(
        QStringLiteral("SELECT 1 FROM Emails WHERE List_ID=? LIMIT 1"));
    any.bindText(1, list);
    return any.step();
}

void finishInPlace(ImportResult& result, const Progress& progress)
{
    pauseForTest();
    result.imported = result.rowsStaged;
    ImportService::announceSaving(progress);
    emit ChangeNotifier::instance().membersChanged();
    result.membersAfter = ListCatalog::memberCount(result.list);
}

void finish(ImportResult& result, const Progress& progress, AddressFingerprints& fingerprints)
{
    pauseForTest();
    dropDuplicates(result, fingerprints.mayRepeat());
    ImportService::SaveImportedData(result.list, progress);
    result.membersAfter = ListCatalog::memberCount(result.list);
}

std::string_view numberText(long long number, std::array<char, NumberTextSize>& buffer)
{
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number).ptr;
    return std::string_view(buffer.data(), std::size_t(end - buffer.data()));
}

QString lineDescription(const std::string& line)
{
    // 25 characters take at most 100 bytes of UTF-8; a character cut at the end is dropped.
    const QString head =
        QString::fromUtf8(line.data(), qsizetype(std::min<std::size_t>(line.size(), 100)));
    QString text = head.left(25);
    if (text.size() == 25 && text.back().isHighSurrogate())
        text.chop(1);
    return text + QStringLiteral("...");
}

std::string_view trimSpaces(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

} // namespace corvane::ImportSupport
