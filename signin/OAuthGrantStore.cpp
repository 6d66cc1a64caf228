#include "signin/OAuthGrantStore.h"

#include "broadcast/BroadcastSql.h"
#include "core/Error.h"
#include "core/PasswordVault.h"
#include "datastore/Statement.h"

namespace corvane::OAuthGrantStore {
namespace {

const QString Columns =
    QStringLiteral("BroadAccount, Purpose, Provider, Tenant, ClientId, ClientSecret, RefreshToken, "
                   "AccessToken, ExpiresAt, Subject, Generation");

QString protectedForm(const QString& value)
{
    return PasswordVault::isProtected(value) ? value : PasswordVault::protect(value);
}

OAuthGrant read(Statement& row)
{
    OAuthGrant grant;
    grant.account = row.text(0);
    grant.purpose =
        row.text(1) == QLatin1String("imap") ? SignInPurpose::Returns : SignInPurpose::Sending;
    grant.provider = row.text(2);
    grant.tenant = row.text(3);
    grant.clientId = row.text(4);
    grant.storedClientSecret = row.text(5);
    grant.storedRefreshToken = row.text(6);
    grant.storedAccessToken = row.text(7);
    grant.expiresAtMs = row.isNull(8) ? 0 : row.integer(8);
    grant.subject = row.text(9);
    grant.generation = row.isNull(10) ? 0 : row.integer(10);
    return grant;
}

} // namespace

QString purposeWord(SignInPurpose purpose)
{
    return purpose == SignInPurpose::Returns ? QStringLiteral("imap") : QStringLiteral("smtp");
}

std::optional<OAuthGrant> find(const QString& account, SignInPurpose purpose)
{
    Statement row = BroadcastSql::prepare(
        QStringLiteral("SELECT %1 FROM OAuthGrant WHERE BroadAccount=? AND Purpose=?").arg(Columns),
        {account, purposeWord(purpose)});
    if (!row.step())
        return std::nullopt;
    return read(row);
}

void saveSettings(const OAuthGrant& grant)
{
    BroadcastSql::atomically([&] {
        const std::optional<OAuthGrant> kept = find(grant.account, grant.purpose);
        const QString secret = protectedForm(grant.storedClientSecret);
        if (!kept) {
            BroadcastSql::run(QStringLiteral("INSERT INTO OAuthGrant (%1) VALUES (?, ?, ?, ?, ?, "
                                             "?, '', '', 0, '', 0)")
                                  .arg(Columns),
                              {grant.account, purposeWord(grant.purpose), grant.provider,
                               grant.tenant, grant.clientId, secret});
            return;
        }
        const bool sameApplication = kept->provider == grant.provider &&
                                     kept->tenant == grant.tenant &&
                                     kept->clientId == grant.clientId;
        BroadcastSql::run(QStringLiteral("UPDATE OAuthGrant SET Provider=?, Tenant=?, ClientId=?, "
                                         "ClientSecret=? WHERE BroadAccount=? AND Purpose=?"),
                          {grant.provider, grant.tenant, grant.clientId, secret, grant.account,
                           purposeWord(grant.purpose)});
        if (!sameApplication)
            forgetTokens(grant.account, grant.purpose);
    });
}

void remove(const QString& account, SignInPurpose purpose)
{
    BroadcastSql::run(QStringLiteral("DELETE FROM OAuthGrant WHERE BroadAccount=? AND Purpose=?"),
                      {account, purposeWord(purpose)});
}

void forgetTokens(const QString& account, SignInPurpose purpose)
{
    BroadcastSql::run(QStringLiteral("UPDATE OAuthGrant SET RefreshToken='', AccessToken='', "
                                     "ExpiresAt=0, Subject='', Generation=Generation+1 WHERE "
                                     "BroadAccount=? AND Purpose=?"),
                      {account, purposeWord(purpose)});
}

void storeTokens(const QString& account, SignInPurpose purpose, const QString& accessToken,
                 const QString& refreshToken, qint64 expiresAtMs, const QString& subject)
{
    BroadcastSql::run(
        QStringLiteral("UPDATE OAuthGrant SET AccessToken=?, RefreshToken=CASE WHEN ?='' THEN "
                       "RefreshToken ELSE ? END, ExpiresAt=?, Subject=CASE WHEN ?='' THEN "
                       "Subject ELSE ? END, Generation=Generation+1 WHERE BroadAccount=? AND "
                       "Purpose=?"),
        {PasswordVault::protect(accessToken), refreshToken, PasswordVault::protect(refreshToken),
         expiresAtMs, subject, subject, account, purposeWord(purpose)});
}

void whileHeld(const QString& account, SignInPurpose purpose,
               const std::function<void(const OAuthGrant&)>& work)
{
    BroadcastSql::atomically([&] {
        // A write first: it takes the lock before anything is read, so the row read next is
        // the newest and stays so until the work is done.
        const long long held = BroadcastSql::run(
            QStringLiteral("UPDATE OAuthGrant SET Generation=Generation WHERE BroadAccount=? "
                           "AND Purpose=?"),
            {account, purposeWord(purpose)});
        const std::optional<OAuthGrant> grant = held > 0 ? find(account, purpose) : std::nullopt;
        if (!grant)
            throw Error(ErrorCode::SignInFailed,
                        QStringLiteral("%1 does not sign in with OAuth.").arg(account));
        work(*grant);
    });
}

} // namespace corvane::OAuthGrantStore
