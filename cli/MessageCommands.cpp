// The message commands: a member's personal copy of a message, and the spelling of a message.
#include "cli/CliCommand.h"
#include "compose/CopyComposer.h"
#include "compose/ListUnsubscribe.h"
#include "compose/MessageMerge.h"
#include "core/Error.h"
#include "core/TextEncoding.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"
#include "messages/SpellChecker.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

namespace corvane::cli {
namespace {

// The text of a message file, read as the sender reads it.
QString messageText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(
            ErrorCode::FileNotFound,
            QStringLiteral("The message file %1 cannot be read: %2").arg(path, file.errorString()));
    }
    return TextEncoding::decodeFileText(file.readAll());
}

// The fields of the list's first member (in the order added) with that address, read as the
// sender reads them; false when the list has no such member.
bool memberOf(const QString& list, const QString& address, MemberFields& fields)
{
    Statement read = Connections_DB::gConnection().prepare(QStringLiteral(
        "SELECT EmailAdd, FirstName, LastName, Data1, Data2, Data3, Data4, Data5, Data6, Data7, "
        "Data8, Data9, Data10 FROM Emails WHERE List_ID=? AND EmailAdd=? ORDER BY rowid LIMIT 1"));
    read.bindText(1, list);
    read.bindText(2, address.trimmed());
    if (!read.step())
        return false;
    for (int i = 0; i < MemberFields::Count; ++i)
        fields.set(i, read.text(i));
    return true;
}

// The delivery account that fills <<Unsubscribe>> in the preview: the one named, else the one
// account of the list's entries for this message; none when the message does not need one.
// Throws Error when it is needed and cannot be told.
std::optional<DeliveryAccount> previewAccount(const QString& named, const QString& list,
                                              const QString& message, bool needed)
{
    QString name = named.trimmed();
    if (name.isEmpty()) {
        const QStringList accounts = EntryService::messageAccounts(list, message);
        if (accounts.size() == 1)
            name = accounts.first();
        else if (!needed)
            return std::nullopt;
        else
            throw Error(ErrorCode::InvalidArgument,
                        QStringLiteral("The message %1 uses <<Unsubscribe>>, which each copy fills "
                                       "from the unsubscribe address of its delivery account: "
                                       "name the account with --account NAME%2.")
                            .arg(message, accounts.isEmpty()
                                              ? QString()
                                              : QStringLiteral(" (the list's entries of this "
                                                               "message use %1)")
                                                    .arg(accounts.join(QStringLiteral(", ")))));
    }
    const std::optional<DeliveryAccount> account = AccountService::find(name);
    if (!account)
        throw Error(ErrorCode::InvalidArgument,
                    QStringLiteral("The delivery account %1 does not exist.").arg(name));
    return account;
}

int preview(Context& context)
{
    Arguments args(context.words, {QStringLiteral("member"), QStringLiteral("account")}, {});
    const QString listName = args.required(0, QStringLiteral("LIST"));
    const QString path = args.required(1, QStringLiteral("MESSAGE"));
    const QString address = args.value(QStringLiteral("member"));
    if (args.positional().size() > 2)
        throw UsageError{QStringLiteral("too many arguments")};
    if (address.trimmed().isEmpty())
        throw UsageError{QStringLiteral("--member ADDRESS is required")};
    Connections_DB::OpenDatabase();
    const QString list = existingList(listName);
    MemberFields member;
    if (!memberOf(list, address, member)) {
        context.err << QStringLiteral("The address %1 is not a member of the list '%2'.")
                           .arg(address.trimmed(), list)
                    << '\n';
        return 1;
    }
    if (!MessageMerge::isSupportedFile(path)) {
        context.err << "Unsupported file format.\n";
        return 1;
    }
    const QString text = messageText(path);
    const bool isHtml = !MessageMerge::isTextMessage(path);
    BroadcastEntry entry;
    entry.list = list;
    entry.message = QFileInfo(path).fileName();
    entry.filename = path;
    // The copy's own merge, <<Unsubscribe>> included, so the preview shows what is sent.
    const std::optional<DeliveryAccount> account =
        previewAccount(args.value(QStringLiteral("account")), list, entry.message,
                       ListUnsubscribe::hasToken(text, isHtml));
    const CopyComposer composer(entry, account.value_or(DeliveryAccount()));
    context.out << composer.mergeBody(text, member, isHtml);
    return 0;
}

// Line number (from 1) of a position in text.
long long lineOf(const QString& text, qsizetype position, qsizetype& countedTo, long long& line)
{
    for (; countedTo < position; ++countedTo) {
        if (text[countedTo] == QLatin1Char('\n'))
            ++line;
    }
    return line;
}

int spell(Context& context)
{
    Arguments args(context.words, {}, {});
    const QString path = args.required(0, QStringLiteral("FILE"));
    if (args.positional().size() > 1)
        throw UsageError{QStringLiteral("too many arguments")};
    QString text = messageText(path);
    if (path.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive) ||
        path.endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
        text = SpellChecker::readableHtml(text);
    const std::shared_ptr<SpellChecker> checker = SpellChecker::open();
    const QList<SpellChecker::Word> unknown = checker->unknownWords(text);
    qsizetype countedTo = 0;
    long long line = 1;
    for (const SpellChecker::Word& word : unknown) {
        const QString spelled = text.mid(word.start, word.length);
        context.out << spelled << '\t' << lineOf(text, word.start, countedTo, line) << '\t'
                    << checker->suggestions(spelled, 5).join(QStringLiteral(", ")) << '\n';
    }
    return unknown.isEmpty() ? 0 : 1;
}

const Registration previewCommand(QStringLiteral("preview"),
                                  QStringLiteral("preview LIST MESSAGE --member ADDRESS "
                                                 "[--account NAME]"),
                                  preview);
const Registration spellCommand(QStringLiteral("spell"), QStringLiteral("spell FILE"), spell);

} // namespace
} // namespace corvane::cli
