/*
 * Reads the head of a CSV file and splits single lines for display with the import's own splitter
 * and trimming. read gathers the lines, then has CsvDialect guess from them; the static helpers
 * need no file, so columns can be named again for another separator.
 */
#include "transfer/CsvPreview.h"

#include "core/TextFileReader.h"
#include "transfer/CsvRecord.h"
#include "transfer/ImportSupport.h"

#include <string>
#include <vector>

namespace corvane {

CsvPreview CsvPreview::read(const QString& path)
{
    CsvPreview preview;
    TextFileReader reader(path);
    std::string line;
    while (preview.m_lines.size() < MaxLines && reader.readLine(line))
        preview.m_lines << QString::fromUtf8(line);
    preview.m_encoding = reader.readsAsUtf16()         ? QStringLiteral("UTF-16")
                         : reader.readsAsWindows1252() ? QStringLiteral("Windows-1252")
                                                       : QStringLiteral("UTF-8");
    preview.m_dialect = CsvDialect::detect(preview.m_lines);
    return preview;
}

QStringList CsvPreview::columnNames(char separator) const
{
    // Even an empty text splits into one field, so without this check an empty file would show one
    // unnamed column.
    if (m_lines.isEmpty())
        return {};
    return columnNamesOf(headerLine(), separator);
}

QStringList CsvPreview::columnNamesOf(const QString& headerLine, char separator)
{
    QStringList names = fields(headerLine, separator);
    for (QString& name : names) {
        if (name.isEmpty())
            name = QStringLiteral("< No name >");
    }
    return names;
}

QStringList CsvPreview::fields(const QString& line, char separator)
{
    std::vector<std::string> parts;
    // Each line is split alone: an enclosed field continuing on the next line is cut here.
    CsvRecord::split(line.toStdString(), parts, separator);
    QStringList result;
    for (const std::string& part : parts)
        result << QString::fromUtf8(ImportSupport::trimSpaces(part));
    return result;
}

} // namespace corvane
