#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane {

/// How a CSV file is written: the character between its fields and whether its first line
/// names the columns. Spreadsheets write a comma, or a semicolon where the comma is the
/// decimal mark; TAB and the vertical bar are common in exports of other programs.
struct CsvDialect
{
    /// A separator the program knows, with the name the wizard shows.
    struct Separator
    {
        char character;
        QString name;
    };

    char separator = ',';
    bool hasHeader = false;

    /// Comma, semicolon, TAB and vertical bar, in that order.
    static const QList<Separator>& separators();

    /// Guesses the dialect from the first lines of a file (as read, without line ends). The
    /// separator is the known one that splits the most lines into the same number (two or
    /// more) of fields, quotes understood; at a tie the one giving more fields, then the
    /// earlier of separators(); a comma when none splits any line. The first line is a header
    /// when none of its fields is an address (IsImportableEmail) and a later line has one.
    /// A separator given is taken as it is; only the header line is guessed then.
    static CsvDialect detect(const QStringList& lines, std::optional<char> separator = {});

    /// The separator a user names on a command line: ",", ";", "|", a TAB character, or the
    /// words comma, semicolon, tab, bar (letter case ignored); nothing for any other text.
    static std::optional<char> parseSeparator(const QString& text);
};

} // namespace corvane
