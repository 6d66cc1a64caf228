#include "transport/AccountServer.h"

#include "broadcast/AccountService.h"
#include "broadcast/SendingOptions.h"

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
    if (settings.authenticate) {
        settings.user = account.userName;
        settings.password = account.clearPassword();
    }
    return settings;
}

} // namespace corvane::AccountServer
