/*
 * Turns a delivery account and the global sending options into the settings one SMTP connection
 * needs. signsIn decides the kind of login: an OAuth grant stored for sending goes before a
 * password. afterRefusedToken swaps a refused token and keeps the rest of the settings.
 */
#include "transport/AccountServer.h"

#include "broadcast/AccountService.h"
#include "broadcast/SendingOptions.h"
#include "signin/OAuthGrantStore.h"
#include "signin/SignInTokens.h"

namespace corvane::AccountServer {

SmtpServerSettings settingsFor(const DeliveryAccount& account)
{
    const SendingOptions options = SendingOptionsService::read();
    SmtpServerSettings settings;
    settings.host = account.smtp;
    settings.port = account.port > 0 ? account.port : options.port;
    settings.security = account.security;
    settings.timeoutSeconds = options.timeout;
    settings.authenticate = account.authentication;
    // A stored grant turns the login on even when the account's own flag is off, and clearPassword
    // is then not called, so an unreadable password cannot stop a token login.
    if (signsIn(account)) {
        settings.authenticate = true;
        settings.user = account.userName;
        settings.bearerToken = SignInTokens().accessToken(account.name, SignInPurpose::Sending);
    } else if (settings.authenticate) {
        settings.user = account.userName;
        settings.password = account.clearPassword();
    }
    return settings;
}

bool signsIn(const DeliveryAccount& account)
{
    return OAuthGrantStore::find(account.name, SignInPurpose::Sending).has_value();
}

SmtpServerSettings afterRefusedToken(const DeliveryAccount& account,
                                     const SmtpServerSettings& refused)
{
    SmtpServerSettings settings = refused;
    settings.bearerToken =
        SignInTokens().renewAfterRefusal(account.name, SignInPurpose::Sending, refused.bearerToken);
    return settings;
}

} // namespace corvane::AccountServer
