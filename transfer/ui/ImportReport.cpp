/*
 * Builds the report by joining lines; the two empty ones end the message before it and leave a
 * blank line.
 */
#include "transfer/ui/ImportReport.h"

#include "transfer/ImportService.h"

#include <QStringList>

namespace corvane::ImportReport {

QString text(const ImportResult& result)
{
    QStringList lines = {QString(), QString(), result.summary()};
    lines << result.skippedLines(ShownRows);
    return lines.join(QLatin1Char('\n'));
}

} // namespace corvane::ImportReport
