#pragma once

#include <QString>
#include <QStringList>

namespace corvane {

/// The first lines of a CSV file as the import wizard shows them: the lines split at every
/// comma (quotes are not interpreted here), and the header line's parts as column names.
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
    /// The file's first line, "" for an empty file.
    QString headerLine() const { return m_lines.isEmpty() ? QString() : m_lines.first(); }
    /// Names of the file columns from the header line: one per comma-separated part, an empty
    /// part as "< No name >"; none for an empty file.
    QStringList columnNames() const;

    /// line split at every comma.
    static QStringList splitAtCommas(const QString& line);

private:
    QStringList m_lines;
};

} // namespace corvane
