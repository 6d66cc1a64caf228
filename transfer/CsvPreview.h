#pragma once

#include "transfer/CsvDialect.h"

#include <QString>
#include <QStringList>

namespace corvane {

/// The first lines of a CSV file as the import wizard shows them, the encoding they were read
/// in, the dialect they suggest (CsvDialect), and the header line's fields as column names.
class CsvPreview
{
public:
    /// Lines the preview shows at most.
    static constexpr int MaxLines = 30;

    /// Reads at most MaxLines lines of the file (fewer at its end). Throws Error for a file
    /// that cannot be imported (53, 57, 75, 321), so the wizard refuses it before it opens.
    static CsvPreview read(const QString& path);

    /// The lines read, in file order.
    const QStringList& lines() const { return m_lines; }
    /// The encoding the file is read in: "UTF-8", "UTF-16" or "Windows-1252".
    const QString& encoding() const { return m_encoding; }
    /// The separator and header line the lines suggest.
    const CsvDialect& dialect() const { return m_dialect; }
    /// The file's first line, "" for an empty file.
    QString headerLine() const { return m_lines.isEmpty() ? QString() : m_lines.first(); }
    /// Names of the file columns from the header line: one per field (quotes understood), an
    /// empty field as "< No name >"; none for an empty file.
    QStringList columnNames(char separator = ',') const;
    /// The column names of a header line, as columnNames gives them.
    static QStringList columnNamesOf(const QString& headerLine, char separator);

    /// The fields of line as the import reads them (CsvRecord), without surrounding spaces.
    static QStringList fields(const QString& line, char separator);

private:
    QStringList m_lines;
    QString m_encoding;
    CsvDialect m_dialect;
};

} // namespace corvane
