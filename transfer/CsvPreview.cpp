#include "transfer/CsvPreview.h"

#include "core/TextFileReader.h"

namespace corvane {

CsvPreview CsvPreview::read(const QString& path)
{
    CsvPreview preview;
    TextFileReader reader(path);
    std::string line;
    while (preview.m_lines.size() < MaxLines && reader.readLine(line))
        preview.m_lines << QString::fromUtf8(line);
    return preview;
}

QStringList CsvPreview::columnNames() const
{
    if (m_lines.isEmpty())
        return {};
    QStringList names = splitAtCommas(headerLine());
    for (QString& name : names) {
        if (name.isEmpty())
            name = QStringLiteral("< No name >");
    }
    return names;
}

QStringList CsvPreview::splitAtCommas(const QString& line)
{
    return line.split(QLatin1Char(','));
}

} // namespace corvane
