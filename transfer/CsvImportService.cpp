#include "transfer/CsvImportService.h"

#include "core/Error.h"
#include "core/FileErrors.h"
#include "core/TextFileReader.h"
#include "datastore/BulkInsert.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/ScratchTable.h"
#include "transfer/CsvRecord.h"
#include "transfer/ImportSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace corvane {
namespace {

constexpr int MemberColumnCount = 13;
const QStringList MemberColumns = {
    QStringLiteral("EmailAdd"), QStringLiteral("FirstName"), QStringLiteral("LastName"),
    QStringLiteral("data1"),    QStringLiteral("data2"),     QStringLiteral("data3"),
    QStringLiteral("data4"),    QStringLiteral("data5"),     QStringLiteral("data6"),
    QStringLiteral("data7"),    QStringLiteral("data8"),     QStringLiteral("data9"),
    QStringLiteral("data10")};

// File column of member column v (1 to 13): the chosen ones for the first three, the same
// position for the data fields.
int sourceColumn(const CsvColumnMap& columns, int v)
{
    switch (v) {
    case 1:
        return columns.email;
    case 2:
        return columns.first;
    case 3:
        return columns.last;
    default:
        return v;
    }
}

// Writes the thirteen member values of a record's fields as one row (the fields stay
// unchanged until the row is written).
void addMember(BulkInsert& rows, const std::vector<std::string>& fields,
               const CsvColumnMap& columns)
{
    for (int v = 1; v <= MemberColumnCount; ++v) {
        const auto column = std::size_t(sourceColumn(columns, v));
        const std::string_view trimmed = column > fields.size()
                                             ? std::string_view()
                                             : ImportSupport::trimSpaces(fields[column - 1]);
        try {
            rows.add(trimmed);
        } catch (const Error&) {
            throw Error(FileError::BadFileFormat,
                        QStringLiteral("A value of the file cannot be stored."));
        }
    }
    rows.endRow();
}

// Puts together the records of a file read line by line: a record whose enclosed field holds
// line breaks spans several lines, joined again with their own line ends. A quote that is
// never closed (by the end of the file, or within MaxRecordLines lines or the longest line
// allowed) is a stray one: its line is then a record of its own, the enclosed field running to
// the end of the line, and the lines after it are read afresh.
class RecordJoiner
{
public:
    static constexpr std::size_t MaxRecordLines = 1000;

    explicit RecordJoiner(std::function<void(std::string_view)> take)
        : m_take(std::move(take))
    {
    }

    void line(const std::string& text, std::string_view lineEnd)
    {
        if (m_lines.empty()) {
            if (!CsvRecord::endsInsideQuotes(text)) {
                m_take(text);
                return;
            }
            m_record = text;
        } else {
            m_record.append(m_ends.back()).append(text);
        }
        m_lines.push_back(text);
        m_ends.emplace_back(lineEnd);
        if (!CsvRecord::endsInsideQuotes(m_record)) {
            m_lines.clear();
            m_ends.clear();
            m_take(m_record);
        } else if (m_lines.size() >= MaxRecordLines ||
                   m_record.size() > std::size_t(TextFileReader::MaxLineBytes)) {
            strayQuote();
        }
    }

    /// The end of the file: a record still open had a stray quote.
    void finish()
    {
        while (!m_lines.empty())
            strayQuote();
    }

private:
    void strayQuote()
    {
        std::vector<std::string> lines = std::move(m_lines);
        std::vector<std::string> ends = std::move(m_ends);
        m_lines.clear();
        m_ends.clear();
        m_take(lines.front());
        for (std::size_t i = 1; i < lines.size(); ++i)
            line(lines[i], ends[i]);
    }

    std::function<void(std::string_view)> m_take;
    std::string m_record;
    std::vector<std::string> m_lines;
    std::vector<std::string> m_ends;
};

void requireValidColumns(const CsvColumnMap& columns)
{
    for (const int column : {columns.email, columns.first, columns.last}) {
        if (column < 1) {
            throw Error(ErrorCode::InvalidArgument,
                        QStringLiteral("File columns are numbered from 1."));
        }
    }
}

} // namespace

ImportResult CsvImportService::importCsv(const QString& listName, const QString& path,
                                         const CsvColumnMap& columns, const Progress& progress)
{
    requireValidColumns(columns);
    ImportResult result = ImportSupport::startResult(listName);
    TextFileReader reader(path);
    Database& db = Connections_DB::gConnection();
    // This import's own rows: another import running beside it has its own.
    const ScratchTable staging(db, QStringLiteral("temp"));
    db.transaction([&] {
        const auto rows = db.bulkInsert(QStringLiteral("temp"), MemberColumns);
        std::vector<std::string> fields;
        long long records = 0;
        RecordJoiner joiner([&](std::string_view record) {
            if (++records == 1 && columns.firstLineIsHeader)
                return;
            CsvRecord::split(record, fields);
            addMember(*rows, fields, columns);
            ++result.rowsStaged;
        });
        ImportSupport::readLines(reader, progress, result, [&](const std::string& line) {
            joiner.line(line, reader.lastLineEnd());
        });
        joiner.finish();
        rows->finish();
    });
    ImportSupport::finish(result, progress);
    return result;
}

} // namespace corvane
