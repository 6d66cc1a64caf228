#pragma once

#include "broadcast/AccountService.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <optional>

namespace corvane::cli {

/// Wrong usage of a command: main prints the usage and exits with status 2.
struct UsageError
{
    QString message;
};

/// The parsed words of one command: positional arguments, "--name value" options (an option
/// may repeat), "--flag" switches.
class Arguments
{
public:
    /// Parses words; valueOptions names the options that take a value, the others are flags.
    Arguments(const QStringList& words, const QStringList& valueOptions, const QStringList& flags);

    const QStringList& positional() const { return m_positional; }
    /// The positional argument at index; throws UsageError when missing.
    QString required(int index, const QString& what) const;
    bool has(const QString& option) const;
    QString value(const QString& option, const QString& fallback = QString()) const;
    QStringList values(const QString& option) const;
    /// A whole-number option; throws UsageError when it is not one.
    long long number(const QString& option, long long fallback) const;

private:
    QStringList m_positional;
    QMap<QString, QStringList> m_options;
};

/// What a command gets: its words, the output streams, and whether progress may be shown.
struct Context
{
    QStringList words;
    QTextStream& out;
    QTextStream& err;
    bool progressToTerminal;
};

using Handler = std::function<int(Context&)>;

/// Registers a command at program start (one static Registration per command file).
struct Registration
{
    Registration(const QString& name, const QString& usage, Handler handler);
};

/// The stored name of the list called name; throws the program's Error NoSuchList when there
/// is none.
QString existingList(const QString& name);

/// The delivery account that the command's one positional argument NAME names; none when there
/// is no such account (the program's message is on standard error then). Throws UsageError
/// for a missing NAME or more arguments.
std::optional<DeliveryAccount> namedAccount(Context& context, const Arguments& args);

/// The first count lines of standard input, without their line ends (one reader, so that no
/// line is lost to another's buffer): passwords never appear on the command line or in any
/// output.
QStringList passwordsFromStdin(int count);

/// The registered command of that name, or nullptr.
const Handler* findCommand(const QString& name);
/// Usage lines of every command, sorted.
QString usageText();

} // namespace corvane::cli
