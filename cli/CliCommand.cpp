#include "cli/CliCommand.h"
#include "core/Error.h"
#include "lists/ListCatalog.h"

#include <QTextStream>

#include <cstdio>
#include <map>

namespace corvane::cli {
namespace {

struct Entry
{
    QString usage;
    Handler handler;
};

std::map<QString, Entry>& registry()
{
    // Created on first use, because Registration objects in other source files may be constructed
    // before a plain global here would be.
    static std::map<QString, Entry> commands;
    return commands;
}

} // namespace

Arguments::Arguments(const QStringList& words, const QStringList& valueOptions,
                     const QStringList& flags)
{
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        // A bare "--" and words with a single dash such as "-x" count as positional.
        if (!word.startsWith(QLatin1String("--")) || word.size() == 2) {
            m_positional << word;
            continue;
        }
        const QString name = word.mid(2);
        if (valueOptions.contains(name)) {
            if (i + 1 >= words.size())
                throw UsageError{QStringLiteral("--%1 needs a value").arg(name)};
            // The next word is taken whatever it looks like: --to --subject stores "--subject" as
            // the value of to.
            m_options[name] << words[++i];
        } else if (flags.contains(name)) {
            // The empty text makes has() true for a flag.
            m_options[name] << QString();
        } else {
            throw UsageError{QStringLiteral("unknown option --%1").arg(name)};
        }
    }
}

QString Arguments::required(int index, const QString& what) const
{
    if (index >= m_positional.size())
        throw UsageError{QStringLiteral("missing %1").arg(what)};
    return m_positional[index];
}

bool Arguments::has(const QString& option) const
{
    return m_options.contains(option);
}

QString Arguments::value(const QString& option, const QString& fallback) const
{
    const QStringList list = m_options.value(option);
    // The last use wins: --port 25 --port 465 gives 465. The fallback applies only when the option
    // is absent, not when its value is empty.
    return list.isEmpty() ? fallback : list.last();
}

QStringList Arguments::values(const QString& option) const
{
    return m_options.value(option);
}

long long Arguments::number(const QString& option, long long fallback) const
{
    if (!has(option))
        return fallback;
    bool ok = false;
    const long long result = value(option).toLongLong(&ok);
    if (!ok)
        throw UsageError{QStringLiteral("--%1 takes a whole number").arg(option)};
    return result;
}

Registration::Registration(const QString& name, const QString& usage, Handler handler)
{
    // A second registration under the same name replaces the first.
    registry()[name] = Entry{usage, std::move(handler)};
}

const Handler* findCommand(const QString& name)
{
    const auto it = registry().find(name);
    // The pointer stays valid as the registry grows, since std::map does not move its elements;
    // null means an unknown command.
    return it == registry().end() ? nullptr : &it->second.handler;
}

QString usageText()
{
    QString text =
        QStringLiteral("usage: corvane-cli [--home DIR] [--database URL] COMMAND [ARGUMENTS]\n");
    // The map is sorted by name, so the order of registration does not show.
    for (const auto& [name, entry] : registry())
        text += QStringLiteral("  ") + entry.usage + QLatin1Char('\n');
    return text;
}

QString existingList(const QString& name)
{
    if (!ListCatalog::exists(name)) {
        throw Error(ListError::NoSuchList,
                    QStringLiteral("The list '%1' does not exist.").arg(name.trimmed()));
    }
    // Returns the catalog's own form of the name, which may differ from what was typed.
    return ListCatalog::storedName(name);
}

std::optional<DeliveryAccount> namedAccount(Context& context, const Arguments& args)
{
    const QString name = args.required(0, QStringLiteral("NAME"));
    if (args.positional().size() > 1)
        throw UsageError{QStringLiteral("too many arguments")};
    std::optional<DeliveryAccount> account = AccountService::find(name);
    if (!account) {
        context.err
            << QStringLiteral("The broadcast delivery account '%1' does not exist.").arg(name)
            << '\n';
    }
    return account;
}

QStringList passwordsFromStdin(int count)
{
    // One stream reads all lines, because QTextStream reads ahead and a second one could miss
    // buffered text. At the end of input readLine() gives a null string, so the result has exactly
    // count entries.
    QTextStream in(stdin);
    QStringList lines;
    for (int n = 0; n < count; ++n)
        lines << in.readLine();
    return lines;
}

} // namespace corvane::cli
