// The commands of import and export: import and export.
#include "cli/CliCommand.h"
#include "cli/TerminalProgress.h"
#include "datastore/Connections_DB.h"
#include "transfer/CsvDialect.h"
#include "transfer/CsvImportService.h"
#include "transfer/CsvPreview.h"
#include "transfer/ExportService.h"
#include "transfer/ImportService.h"

namespace corvane::cli {
namespace {

enum class FileFormat { Text, Csv };

// The comparison is exact, so "CSV" in capitals is refused as unknown. Either failure is a
// UsageError, which main answers with the usage text and exit status 2.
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

// The count of allowed words is also the index of the first surplus one: with 2 expected and "a b
// c" given, positional()[2] names "c".
void requireNoExtraWords(const Arguments& args, int expected)
{
    if (args.positional().size() > expected)
        throw UsageError{
            QStringLiteral("unexpected argument: %1").arg(args.positional()[expected])};
}

// Columns count from 1. The range is checked on the long long before it is narrowed to int, so a
// huge number cannot wrap into a valid-looking column.
int column(const Arguments& args, const QString& option, int fallback)
{
    const long long value = args.number(option, fallback);
    if (value < 1 || value > 1000000)
        throw UsageError{QStringLiteral("--%1 takes a column number from 1").arg(option)};
    return int(value);
}

// The separator and header choice of a CSV import: as given, else as the file suggests.
void chooseDialect(const Arguments& args, const QString& file, CsvColumnMap& columns)
{
    std::optional<char> separator;
    if (args.has(QStringLiteral("separator"))) {
        separator = CsvDialect::parseSeparator(args.value(QStringLiteral("separator")));
        if (!separator)
            throw UsageError{QStringLiteral("--separator takes , ; | or tab")};
    }
    const bool header = args.has(QStringLiteral("header"));
    const bool noHeader = args.has(QStringLiteral("no-header"));
    if (header && noHeader)
        throw UsageError{QStringLiteral("--header and --no-header exclude each other")};
    CsvDialect dialect;
    // The file is read here only when something is left to find out: with a separator and one of
    // the header options given, detection is skipped and the defaults in dialect go unused. A
    // given separator is handed to detect, so the header question is put with it.
    if (!separator || (!header && !noHeader))
        dialect = CsvDialect::detect(CsvPreview::read(file).lines(), separator);
    columns.separator = separator.value_or(dialect.separator);
    // --header gives true and --no-header gives false whatever was detected; the detected value
    // counts only when neither is given.
    columns.firstLineIsHeader = header || (!noHeader && dialect.hasHeader);
}

// The report goes to context.out while progress goes to context.err, so redirected output holds
// just the two counts and one "line, tab, reason" row for each skipped line.
void printReport(Context& context, const ImportResult& result)
{
    context.out << "imported: " << result.imported << '\n';
    context.out << "skipped: " << result.skipped.size() << '\n';
    for (const SkippedRow& row : result.skipped)
        context.out << row.line << '\t' << ImportResult::reasonText(row.reason) << '\n';
}

// The words, the format and the mix of options are checked before the database is opened, so a
// mistake in those leaves it untouched. Skipped rows do not change the result: the status is still
// 0, and failures leave as exceptions for main to turn into an exit status.
int importCommand(Context& context)
{
    const Arguments args(
        context.words,
        {QStringLiteral("format"), QStringLiteral("email"), QStringLiteral("first"),
         QStringLiteral("last"), QStringLiteral("separator")},
        {QStringLiteral("header"), QStringLiteral("no-header"), QStringLiteral("name-columns")});
    const QString list = args.required(0, QStringLiteral("NAME"));
    const QString file = args.required(1, QStringLiteral("FILE"));
    requireNoExtraWords(args, 2);
    const FileFormat format = fileFormat(args);
    // A text import has no use for these options, so giving one is refused rather than silently
    // ignored.
    bool csvOptions = false;
    for (const char* option :
         {"email", "first", "last", "header", "no-header", "separator", "name-columns"})
        csvOptions = csvOptions || args.has(QLatin1String(option));
    if (format == FileFormat::Text && csvOptions)
        throw UsageError{QStringLiteral(
            "--email, --first, --last, --header, --no-header, --separator and --name-columns "
            "need --format csv")};

    Connections_DB::OpenDatabase();
    const Progress progress = terminalProgress(context, QStringLiteral("importing"));
    ImportResult result;
    if (format == FileFormat::Csv) {
        CsvColumnMap columns;
        // Without options the file is taken as email, first name, last name in columns 1, 2 and 3.
        columns.email = column(args, QStringLiteral("email"), 1);
        columns.first = column(args, QStringLiteral("first"), 2);
        columns.last = column(args, QStringLiteral("last"), 3);
        chooseDialect(args, file, columns);
        columns.nameDataColumns = args.has(QStringLiteral("name-columns"));
        result = CsvImportService::importCsv(list, file, columns, progress);
    } else {
        result = ImportService::importText(list, file, progress);
    }
    // Must come before the report, or its first line would be written over what is left of the
    // progress line on a terminal.
    endProgressLine(context);
    printReport(context, result);
    return 0;
}

int exportCommand(Context& context)
{
    const Arguments args(context.words, {QStringLiteral("format")}, {});
    const QString list = args.required(0, QStringLiteral("NAME"));
    const QString file = args.required(1, QStringLiteral("FILE"));
    requireNoExtraWords(args, 2);
    // fileFormat can throw, so it runs before the database is opened and before the export is
    // started.
    const ExportFormat format =
        fileFormat(args) == FileFormat::Csv ? ExportFormat::Csv : ExportFormat::Text;

    Connections_DB::OpenDatabase();
    ExportService::exportList(list, file, format,
                              terminalProgress(context, QStringLiteral("exporting")));
    endProgressLine(context);
    return 0;
}

// These namespace-scope objects tie a command word and its usage line to its handler when they are
// constructed, with no call from main naming either handler.
const Registration importRegistration(
    QStringLiteral("import"),
    QStringLiteral("import NAME FILE --format text|csv [--email N] [--first N] [--last N] "
                   "[--header|--no-header] [--separator CHAR] [--name-columns]"),
    importCommand);
const Registration exportRegistration(QStringLiteral("export"),
                                      QStringLiteral("export NAME FILE --format text|csv"),
                                      exportCommand);

} // namespace
} // namespace corvane::cli
