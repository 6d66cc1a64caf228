#include "transfer/CsvImportService.h"

#include "core/Error.h"
#include "core/FileErrors.h"
#include "core/TextFileReader.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"
#include "transfer/ImportSupport.h"

#include <QFileInfo>
#include <quillet/General.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>

namespace corvane {
namespace {

constexpr int MemberColumnCount = 13;

// temp is made afresh with the member columns of Emails and one more text column, so that
// whatever an earlier version left in it does not get in the way.
void recreateTemp(Database& db)
{
    try {
        db.exec(QStringLiteral("DROP TABLE temp"));
    } catch (const Error&) {
        // Nothing to drop.
    }
    db.exec(QStringLiteral("CREATE TABLE temp AS SELECT EmailAdd,FirstName,LastName,data1,data2,"
                           "data3,data4,data5,data6,data7,data8,data9,data10,'' AS tempfield "
                           "FROM Emails WHERE List_ID=''"));
}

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

void requireClosedQuotes(const std::string& line, long long lineNumber, const QString& path)
{
    if (std::count(line.begin(), line.end(), '"') % 2 != 0) {
        throw Error(FileError::BadFileFormat,
                    QStringLiteral("Line %1 of the file '%2' has a quote that is not closed.")
                        .arg(lineNumber)
                        .arg(QFileInfo(path).fileName()));
    }
}

// Binds the thirteen member values of a line; values keeps the texts until the insert ran.
void bindFields(Statement& insert, const std::string& line, const CsvColumnMap& columns,
                std::array<std::string, MemberColumnCount>& values)
{
    // A line of c commas has at most c + 1 fields: a field number beyond that is empty
    // without scanning the line for it.
    const auto fieldLimit = std::count(line.begin(), line.end(), ',') + 1;
    for (int v = 1; v <= MemberColumnCount; ++v) {
        const int column = sourceColumn(columns, v);
        std::string& value = values[std::size_t(v - 1)];
        if (column > fieldLimit)
            value.clear();
        else
            value = quillet::General::ParseStr(line, column, ",", "\"");
        const std::string_view trimmed = ImportSupport::trimSpaces(value);
        if (sqlite3_bind_text64(insert.handle(), v, trimmed.data(), trimmed.size(), SQLITE_STATIC,
                                SQLITE_UTF8) != SQLITE_OK) {
            throw Error(FileError::BadFileFormat,
                        QStringLiteral("A value of the file cannot be stored."));
        }
    }
}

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
    db.transaction([&] {
        db.exec(QStringLiteral("DELETE FROM temp"));
        if (reader.size() > 0)
            recreateTemp(db);
        Statement insert = db.prepare(QStringLiteral(
            "INSERT INTO temp(EmailAdd,FirstName,LastName,data1,data2,data3,data4,data5,data6,"
            "data7,data8,data9,data10) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        std::array<std::string, MemberColumnCount> values;
        ImportSupport::readLines(reader, progress, result, [&](const std::string& line) {
            if (result.linesRead == 1 && columns.firstLineIsHeader)
                return;
            requireClosedQuotes(line, reader.lineNumber(), path);
            bindFields(insert, line, columns, values);
            insert.exec();
            ++result.rowsStaged;
        });
    });
    ImportSupport::finish(result, progress);
    return result;
}

} // namespace corvane
