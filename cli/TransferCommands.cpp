// The commands of import and export: import and export.
#include "cli/CliCommand.h"
#include "cli/TerminalProgress.h"
#include "datastore/Connections_DB.h"
#include "transfer/CsvImportService.h"
#include "transfer/ExportService.h"
#include "transfer/ImportService.h"

namespace corvane::cli {
namespace {

enum class FileFormat { Text, Csv };

FileFormat fileFormat(const Arguments& args)
{
    const QString format = args.value(QStringLiteral("format"));
    if (format == QLatin1String("text"))
        return FileFormat::Text;
    if (format == QLatin1String("csv"))
        return FileFormat::Csv;
    if (format.isEmpty())
        throw UsageError{QStringLiteral("--format text|csv is needed")};
    throw UsageError{QStringLiteral("unknown format: %1 (text or csv)").arg(format)};
}

void requireNoExtraWords(const Arguments& args, int expected)
{
    if (args.positional().size() > expected)
        throw UsageError{
            QStringLiteral("unexpected argument: %1").arg(args.positional()[expected])};
}

int column(const Arguments& args, const QString& option, int fallback)
{
    const long long value = args.number(option, fallback);
    if (value < 1 || value > 1000000)
        throw UsageError{QStringLiteral("--%1 takes a column number from 1").arg(option)};
    return int(value);
}

int importCommand(Context& context)
{
    const Arguments args(context.words,
                         {QStringLiteral("format"), QStringLiteral("email"),
                          QStringLiteral("first"), QStringLiteral("last")},
                         {QStringLiteral("header")});
    const QString list = args.required(0, QStringLiteral("NAME"));
    const QString file = args.required(1, QStringLiteral("FILE"));
    requireNoExtraWords(args, 2);
    const FileFormat format = fileFormat(args);
    const bool csvOptions = args.has(QStringLiteral("email")) ||
                            args.has(QStringLiteral("first")) || args.has(QStringLiteral("last")) ||
                            args.has(QStringLiteral("header"));
    if (format == FileFormat::Text && csvOptions)
        throw UsageError{QStringLiteral("--email, --first, --last and --header need --format csv")};

    Connections_DB::OpenDatabase();
    const Progress progress = terminalProgress(context, QStringLiteral("importing"));
    ImportResult result;
    if (format == FileFormat::Csv) {
        CsvColumnMap columns;
        columns.email = column(args, QStringLiteral("email"), 1);
        columns.first = column(args, QStringLiteral("first"), 2);
        columns.last = column(args, QStringLiteral("last"), 3);
        columns.firstLineIsHeader = args.has(QStringLiteral("header"));
        result = CsvImportService::importCsv(list, file, columns, progress);
    } else {
        result = ImportService::importText(list, file, progress);
    }
    endProgressLine(context);
    context.out << result.gained() << '\n';
    return 0;
}

int exportCommand(Context& context)
{
    const Arguments args(context.words, {QStringLiteral("format")}, {});
    const QString list = args.required(0, QStringLiteral("NAME"));
    const QString file = args.required(1, QStringLiteral("FILE"));
    requireNoExtraWords(args, 2);
    const ExportFormat format =
        fileFormat(args) == FileFormat::Csv ? ExportFormat::Csv : ExportFormat::Text;

    Connections_DB::OpenDatabase();
    ExportService::exportList(list, file, format,
                              terminalProgress(context, QStringLiteral("exporting")));
    endProgressLine(context);
    return 0;
}

const Registration importRegistration(
    QStringLiteral("import"),
    QStringLiteral("import NAME FILE --format text|csv [--email N] [--first N] [--last N] "
                   "[--header]"),
    importCommand);
const Registration exportRegistration(QStringLiteral("export"),
                                      QStringLiteral("export NAME FILE --format text|csv"),
                                      exportCommand);

} // namespace
} // namespace corvane::cli
