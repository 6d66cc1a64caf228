#include "transfer/CsvImportService.h"

#include "core/Error.h"
#include "core/FileErrors.h"
#include "core/TextFileReader.h"
#include "datastore/AddressRules.h"
#include "datastore/BulkInsert.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/ScratchTable.h"
#include "lists/ColumnLabels.h"
#include "transfer/CsvRecord.h"
#include "transfer/ImportSupport.h"

#include <algorithm>
#include <array>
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
    QStringLiteral("data10"),   QStringLiteral("tempfield")};
// The same values stored in the list itself: the thirteen, then the list's name.
const QStringList ListColumns = [] {
    QStringList columns = MemberColumns.mid(0, MemberColumnCount);
    columns << QStringLiteral("List_ID");
    return columns;
}();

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

std::string_view field(const std::vector<std::string>& fields, int column)
{
    return std::size_t(column) > fields.size()
               ? std::string_view()
               : ImportSupport::trimSpaces(fields[std::size_t(column) - 1]);
}

bool isBlank(const std::vector<std::string>& fields)
{
    return std::all_of(fields.begin(), fields.end(), [](const std::string& text) {
        return ImportSupport::trimSpaces(text).empty();
    });
}

// Writes the thirteen member values of a record's fields and last (its line number for the
// staging table, the list's name for the list) as one row (the fields stay unchanged until the
// row is written).
void addMember(BulkInsert& rows, const std::vector<std::string>& fields,
               const CsvColumnMap& columns, std::string_view last)
{
    for (int v = 1; v <= MemberColumnCount; ++v) {
        try {
            rows.add(field(fields, sourceColumn(columns, v)));
        } catch (const Error&) {
            throw Error(FileError::BadFileFormat,
                        QStringLiteral("A value of the file cannot be stored."));
        }
    }
    rows.add(last);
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

    /// take gets each record with the number of the line it begins on.
    RecordJoiner(char separator, std::function<void(std::string_view, long long)> take)
        : m_separator(separator)
        , m_take(std::move(take))
    {
    }

    void line(const std::string& text, std::string_view lineEnd, long long number)
    {
        if (m_lines.empty()) {
            if (!CsvRecord::endsInsideQuotes(text, m_separator)) {
                m_take(text, number);
                return;
            }
            m_record = text;
            m_firstLine = number;
        } else {
            m_record.append(m_ends.back()).append(text);
        }
        m_lines.push_back(text);
        m_ends.emplace_back(lineEnd);
        if (!CsvRecord::endsInsideQuotes(m_record, m_separator)) {
            m_lines.clear();
            m_ends.clear();
            m_take(m_record, m_firstLine);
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
        const long long first = m_firstLine;
        m_lines.clear();
        m_ends.clear();
        m_take(lines.front(), first);
        for (std::size_t i = 1; i < lines.size(); ++i)
            line(lines[i], ends[i], first + static_cast<long long>(i));
    }

    char m_separator;
    std::function<void(std::string_view, long long)> m_take;
    long long m_firstLine = 0;
    std::string m_record;
    std::vector<std::string> m_lines;
    std::vector<std::string> m_ends;
};

// The data columns take the names of file columns 4 to 13 where the header gives one.
void nameDataColumns(const QString& list, const std::vector<std::string>& header)
{
    QStringList labels = ColumnLabels::of(list);
    for (int position = 1; position <= ColumnLabels::Count; ++position) {
        const QString name = QString::fromUtf8(field(header, position + 3));
        if (!name.isEmpty())
            labels[position - 1] = name;
    }
    ColumnLabels::set(list, labels);
}

void requireValidColumns(const CsvColumnMap& columns)
{
    for (const int column : {columns.email, columns.first, columns.last}) {
        if (column < 1) {
            throw Error(ErrorCode::InvalidArgument,
                        QStringLiteral("File columns are numbered from 1."));
        }
    }
    if (columns.separator == '"' || columns.separator == '\r' || columns.separator == '\n' ||
        columns.separator == '\0') {
        throw Error(ErrorCode::InvalidArgument,
                    QStringLiteral("A quote or a line end cannot separate fields."));
    }
}

// Reads the file's records into rows (see addMember): each record that is not blank and has
// an importable address, its address among fingerprints; the first record is the header when
// the columns say so. last is the list's name when the rows go into the list, else empty (the
// line number goes in its place).
void readRecords(const QString& path, const CsvColumnMap& columns, const Progress& progress,
                 ImportResult& result, BulkInsert& rows, std::vector<std::string>& header,
                 ImportSupport::AddressFingerprints& fingerprints, const std::string& last)
{
    TextFileReader reader(path);
    std::vector<std::string> fields;
    std::array<char, ImportSupport::NumberTextSize> number;
    long long records = 0;
    RecordJoiner joiner(columns.separator, [&](std::string_view record, long long line) {
        if (++records == 1 && columns.firstLineIsHeader) {
            CsvRecord::split(record, header, columns.separator);
            return;
        }
        CsvRecord::split(record, fields, columns.separator);
        if (isBlank(fields))
            return;
        if (!Connections_DB::IsImportableEmail(field(fields, columns.email))) {
            result.skipped.push_back({line, SkipReason::NotAnAddress});
            return;
        }
        fingerprints.add(field(fields, columns.email));
        addMember(rows, fields, columns,
                  last.empty() ? ImportSupport::numberText(line, number) : std::string_view(last));
        ++result.rowsStaged;
    });
    ImportSupport::readLines(reader, progress, result, [&](const std::string& line) {
        joiner.line(line, reader.lastLineEnd(), reader.lineNumber());
    });
    joiner.finish();
    rows.finish();
}

// Thrown inside the import's transaction when its rows cannot go straight into the list.
struct NotInPlace
{
};

// A list without members and a file that repeats no address (the usual first import) need no
// staging: the rows go straight into the list, in one pass. False, with nothing stored, when
// the list has members by the time the import holds the database, or the file may repeat an
// address; the staged import then reads the file again.
bool importInPlace(const CsvColumnMap& columns, const QString& path, const Progress& progress,
                   ImportResult& result, std::vector<std::string>& header)
{
    Database& db = Connections_DB::gConnection();
    ImportSupport::AddressFingerprints fingerprints;
    const std::string list = result.list.toStdString();
    try {
        db.transaction([&] {
            if (ImportSupport::listHasMembers(result.list))
                throw NotInPlace();
            const auto rows = db.bulkInsert(QStringLiteral("Emails"), ListColumns);
            readRecords(path, columns, progress, result, *rows, header, fingerprints, list);
            if (fingerprints.mayRepeat())
                throw NotInPlace();
        });
    } catch (const NotInPlace&) {
        return false;
    }
    ImportSupport::finishInPlace(result, progress);
    return true;
}

} // namespace

ImportResult CsvImportService::importCsv(const QString& listName, const QString& path,
                                         const CsvColumnMap& columns, const Progress& progress)
{
    requireValidColumns(columns);
    ImportResult result = ImportSupport::startResult(listName);
    std::vector<std::string> header;
    const bool inPlace =
        result.membersBefore == 0 && importInPlace(columns, path, progress, result, header);
    if (!inPlace) {
        if (result.membersBefore == 0) { // read once already: the staged import starts afresh
            result = ImportSupport::startResult(listName);
            header.clear();
        }
        Database& db = Connections_DB::gConnection();
        // This import's own rows: another import running beside it has its own.
        const ScratchTable staging(db, QStringLiteral("temp"));
        ImportSupport::AddressFingerprints fingerprints;
        db.transaction([&] {
            const auto rows = db.bulkInsert(QStringLiteral("temp"), MemberColumns);
            readRecords(path, columns, progress, result, *rows, header, fingerprints, {});
        });
        ImportSupport::finish(result, progress, fingerprints);
    }
    if (columns.nameDataColumns && !header.empty())
        nameDataColumns(result.list, header);
    return result;
}

} // namespace corvane
