/*
 * Streams a list's members as lines of text into a sink, in one of two layouts. exportList puts a
 * file behind the sink and writeCsv a buffered device; both run writeMembers, which checks the
 * list, writes the header and steps through the query row by row. A failed write leaves as an
 * Error for the path, while a stop asked for through the progress is a normal return with stopped
 * set.
 */
#include "transfer/ExportService.h"

#include "core/Error.h"
#include "core/FileErrors.h"
#include "core/Progress.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"
#include "lists/ListCatalog.h"
#include "transfer/ImportSupport.h"

#include <QFile>
#include <QIODevice>
#include <quillet/Error.h>
#include <quillet/FastCat.h>
#include <quillet/General.h>

#include <functional>

namespace corvane {
namespace {

using Sink = std::function<void(std::string_view)>;

constexpr std::string_view CrLf = "\r\n";
constexpr std::string_view TextHeader = "Email Address,First Name,Last Name";

// Member columns of the export query, in file order.
constexpr const char* CsvFields =
    "EmailAdd,FirstName,LastName,data1,data2,data3,data4,data5,data6,data7,data8,data9,data10";
constexpr const char* TextFields = "EmailAdd,FirstName,LastName";

std::string_view columnText(const Statement& rows, int column)
{
    return ImportSupport::trimSpaces(rows.utf8(column));
}

// fields goes into the SQL text as it stands, so pass only constants such as those above; the list
// name is bound as a parameter.
Statement memberRows(const QString& list, const char* fields)
{
    // rowid order is the order the members were added in, as the list editor shows them. A
    // list of millions streams from the database, whatever the engine.
    Statement rows = Connections_DB::gConnection().prepareStreaming(
        QStringLiteral("SELECT %1 FROM Emails WHERE List_ID=? ORDER BY rowid")
            .arg(QLatin1String(fields)));
    rows.bindText(1, list);
    return rows;
}

// Walks the list's members, writing each as a line made by format, and reports progress.
ExportResult writeMembers(const QString& listName, ExportFormat format, const Sink& sink,
                          const Progress& progress)
{
    ExportResult result;
    const QString list = ImportSupport::requireList(listName);
    result.members = ListCatalog::memberCount(list);
    result.emptyList = result.members == 0;

    const bool csv = format == ExportFormat::Csv;
    Statement rows = memberRows(list, csv ? CsvFields : TextFields);
    if (csv) {
        if (result.emptyList)
            return result;
        // The column names as the query names them.
        std::string header;
        for (const QString& name : QString::fromLatin1(CsvFields).split(QLatin1Char(','))) {
            if (!header.empty())
                header += ',';
            header += quillet::General::CSVProcess(name.toStdString());
        }
        // No line end follows, because each member line brings its own CR LF in front. Two members
        // give header, CR LF, line, CR LF, line.
        sink(header);
    } else {
        sink(TextHeader);
        sink(CrLf);
        if (result.emptyList)
            return result;
    }

    progress.begin(result.members);
    const ProgressScale scale(result.members);
    std::string line;
    // Starts below zero so that a position of 0 at the first member still counts as a change and
    // is reported.
    long long shown = -1;
    while (rows.step()) {
        line.clear();
        if (csv)
            line += CrLf;
        for (int c = 0; c < rows.columnCount(); ++c) {
            if (c > 0)
                line += ',';
            if (csv)
                quillet::General::AppendCSVField(line, columnText(rows, c));
            else
                line += columnText(rows, c);
        }
        if (!csv)
            line += CrLf;
        // Written and counted before the progress is asked, so a stop keeps the member just
        // handled and written matches the lines passed to the sink.
        sink(line);
        ++result.written;
        const long long position = scale.position(result.written);
        // Reports only when the scaled position moves, so members that share a position cost no
        // callback. report itself gets the raw count, in the unit that begin was given.
        if (position != shown) {
            shown = position;
            const QString text = QString::fromUtf8(columnText(rows, 0)) + QStringLiteral("...");
            if (!progress.report(result.written, text)) {
                result.stopped = true;
                break;
            }
        }
    }
    return result;
}

Error fileError(const QString& path, const QString& why)
{
    return Error(FileError::PathAccess,
                 QStringLiteral("The file '%1' cannot be written: %2").arg(path, why));
}

} // namespace

ExportResult ExportService::exportList(const QString& listName, const QString& path,
                                       ExportFormat format, const Progress& progress)
{
    // Checked before the file is opened, although writeMembers checks again: a missing list must
    // throw while an existing file of that name is still untouched.
    ImportSupport::requireList(listName);
    quillet::FastCat file;
    file.SetFilename(QFile::encodeName(path).toStdString());
    if (!file.IsFileOpen())
        throw fileError(path, QString::fromStdString(file.LastError()));
    // Only the file library's own errors are translated here; an Error from the list or the
    // database passes through unchanged. Close stands inside the try so that a failure it throws
    // is translated too.
    try {
        const ExportResult result = writeMembers(
            listName, format, [&file](std::string_view piece) { file.Concatenate(piece); },
            progress);
        file.Close();
        return result;
    } catch (const quillet::Error& error) {
        throw fileError(path, QString::fromStdString(error.what()));
    }
}

ExportResult ExportService::writeCsv(const QString& listName, QIODevice& out,
                                     const Progress& progress)
{
    std::string buffer;
    const auto flush = [&] {
        // An empty buffer causes no write, so an empty list leaves the device untouched. A device
        // has no path, so the message says "output" instead.
        if (!buffer.empty() && out.write(buffer.data(), qint64(buffer.size())) < 0)
            throw fileError(QStringLiteral("output"), out.errorString());
        buffer.clear();
    };
    const ExportResult result = writeMembers(
        listName, ExportFormat::Csv,
        [&](std::string_view piece) {
            buffer += piece;
            // Gathers pieces up to 65536 bytes to give the device a few large writes instead of
            // one per member; the last piece may take the buffer past that size.
            if (buffer.size() >= 64 * 1024)
                flush();
        },
        progress);
    // Writes the rest that never reached the limit; without it a small export would write nothing.
    // It runs after a stop as well, so the lines counted so far reach the device.
    flush();
    return result;
}

} // namespace corvane
