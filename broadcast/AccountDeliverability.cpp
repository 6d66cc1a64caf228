/*
 * Keeps one row per account in the AccountDeliverability table and checks settings for form before
 * they are stored. read falls back to the struct's defaults when there is no row, and save
 * replaces the whole row by a delete and an insert in one transaction. problem runs the helper
 * checks in turn and returns the first complaint. save does not call it, so checking is the
 * caller's step.
 */
#include "broadcast/AccountDeliverability.h"

#include "broadcast/BroadcastSql.h"
#include "broadcast/CopyTokens.h"
#include "broadcast/MailAddress.h"
#include "datastore/Statement.h"

#include <QRegularExpression>
#include <QUrl>

namespace corvane::AccountDeliverability {
namespace {

QString sample(const QString& setting)
{
    // Excluding < and > inside the token keeps a match from running on into the next one:
    // "<<A>>-<<B>>" becomes "x-x", not a single "x".
    static const QRegularExpression tokens(QStringLiteral("<<[^<>]*>>"));
    return QString(setting.trimmed()).replace(tokens, QStringLiteral("x"));
}

bool hasWhiteSpace(const QString& text)
{
    // isSpace does not cover control characters such as NUL or escape, hence the second test.
    for (const QChar c : text) {
        if (c.isSpace() || c.unicode() < 0x20)
            return true;
    }
    return false;
}

QString mailtoProblem(const QString& setting)
{
    QString mailto = sample(setting);
    if (mailto.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        mailto = mailto.mid(7);
    const QString address = mailto.section(QLatin1Char('?'), 0, 0);
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    // An index of -1 means no @, 0 means nothing before it, and size - 1 means nothing after it.
    if (hasWhiteSpace(mailto) || at <= 0 || at == address.size() - 1)
        return QStringLiteral("The unsubscribe address '%1' is not an e-mail address or mailto: "
                              "URL.")
            .arg(setting);
    return QString();
}

QString urlProblem(const QString& setting)
{
    const QString web = sample(setting);
    // Strict mode makes malformed input invalid, where the default mode would try to repair it.
    // The host is tested separately because "https:page" parses as a valid URL without one.
    const QUrl url(web, QUrl::StrictMode);
    if (hasWhiteSpace(web) || !url.isValid() ||
        url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        url.host().isEmpty())
        return QStringLiteral("The unsubscribe web address '%1' is not an https:// address.")
            .arg(setting);
    return QString();
}

// The local part of an address may hold 64 characters (RFC 5321); the token and its '+' fit.
constexpr int LongestLocalPart = 64 - 1 - CopyTokens::Length;

QString returnPathProblem(const QString& setting)
{
    // A plain address (dot-atom local part, a domain name): no merge fields, brackets or names.
    const QString address = setting.trimmed();
    if (!MailAddress::isPlain(address))
        return QStringLiteral("The return path '%1' is not an e-mail address.").arg(setting);
    // Sections 0 to -2 are all that stands before the last @.
    if (address.section(QLatin1Char('@'), 0, -2).size() > LongestLocalPart)
        return QStringLiteral("The return path '%1' is too long before the @ to carry a token "
                              "(at most %2 characters).")
            .arg(setting)
            .arg(LongestLocalPart);
    return QString();
}

} // namespace

Deliverability read(const QString& account)
{
    Deliverability settings;
    Statement row = BroadcastSql::prepare(
        QStringLiteral("SELECT UnsubscribeMailto, UnsubscribeUrl, DkimDomain, DkimSelector, "
                       "DkimKeyFile, TextAlternative, ReturnPath, PostalAddress FROM "
                       "AccountDeliverability WHERE "
                       "BroadAccount=? LIMIT 1"),
        {account});
    if (!row.step())
        return settings;
    settings.unsubscribeMailto = row.text(0);
    settings.unsubscribeUrl = row.text(1);
    settings.dkimDomain = row.text(2);
    settings.dkimSelector = row.text(3);
    settings.dkimKeyFile = row.text(4);
    // NULL counts as on, like the struct's default; only a stored 0 turns the text alternative
    // off.
    settings.textAlternative = row.isNull(5) || row.integer(5) != 0;
    settings.returnPath = row.text(6);
    settings.postalAddress = row.text(7);
    return settings;
}

void save(const QString& account, const Deliverability& s)
{
    BroadcastSql::atomically([&] {
        // Deleting first keeps a second row from appearing, of which read would take just one.
        // AccountService calls save inside its own transaction, so atomically has to work nested.
        remove(account);
        BroadcastSql::run(
            QStringLiteral(
                "INSERT INTO AccountDeliverability (BroadAccount, UnsubscribeMailto, "
                "UnsubscribeUrl, DkimDomain, DkimSelector, DkimKeyFile, "
                "TextAlternative, ReturnPath, PostalAddress) VALUES (?, ?, ?, ?, ?, ?, ?, "
                "?, ?)"),
            {account, s.unsubscribeMailto.trimmed(), s.unsubscribeUrl.trimmed(),
             s.dkimDomain.trimmed(), s.dkimSelector.trimmed(), s.dkimKeyFile.trimmed(),
             s.textAlternative ? 1 : 0, s.returnPath.trimmed(), s.postalAddress.trimmed()});
    });
}

void remove(const QString& account)
{
    BroadcastSql::run(QStringLiteral("DELETE FROM AccountDeliverability WHERE BroadAccount=?"),
                      {account});
}

QString problem(const Deliverability& s)
{
    if (!s.unsubscribeMailto.trimmed().isEmpty()) {
        if (const QString text = mailtoProblem(s.unsubscribeMailto); !text.isEmpty())
            return text;
    }
    if (!s.unsubscribeUrl.trimmed().isEmpty()) {
        if (const QString text = urlProblem(s.unsubscribeUrl); !text.isEmpty())
            return text;
    }
    if (!s.returnPath.trimmed().isEmpty()) {
        if (const QString text = returnPathProblem(s.returnPath); !text.isEmpty())
            return text;
    }
    // Counts the filled DKIM fields. 0 means no signing and 3 a complete set; a domain and
    // selector without a key file give 2 and are refused.
    const int given = int(!s.dkimDomain.trimmed().isEmpty()) +
                      int(!s.dkimSelector.trimmed().isEmpty()) +
                      int(!s.dkimKeyFile.trimmed().isEmpty());
    if (given != 0 && given != 3)
        return QStringLiteral("DKIM signing needs the domain, the selector and the key file.");
    return QString();
}

} // namespace corvane::AccountDeliverability
