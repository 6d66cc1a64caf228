#pragma once

#include <QString>

namespace corvane {

/// What a delivery account sets for mail that providers accept, kept in a table of its own
/// keyed by the account's name: the unsubscribe addresses (either may hold merge tokens), the
/// DKIM signing domain, selector and private key file, and whether HTML messages go out with a
/// text alternative. An account without a row has the defaults: no unsubscribe address, no
/// signature, text alternative on.
struct Deliverability
{
    QString unsubscribeMailto; // an address or mailto: URL
    QString unsubscribeUrl;    // an https:// URL
    QString dkimDomain;
    QString dkimSelector;
    QString dkimKeyFile;
    bool textAlternative = true;

    bool signs() const { return !dkimKeyFile.isEmpty(); }
    bool hasUnsubscribe() const
    {
        return !unsubscribeMailto.isEmpty() || !unsubscribeUrl.isEmpty();
    }
};

namespace AccountDeliverability {

/// The account's settings (letter case of the name ignored); the defaults when none are
/// stored.
Deliverability read(const QString& account);
/// Stores the settings of the account, replacing what was stored (values trimmed).
void save(const QString& account, const Deliverability& settings);
/// Forgets the account's settings.
void remove(const QString& account);

/// "" when the settings can be stored, else what is wrong: an unsubscribe value of the wrong
/// form, or DKIM settings that are not all three given (domain, selector, key file). The key
/// itself is read by DkimSigner::load.
QString problem(const Deliverability& settings);

} // namespace AccountDeliverability
} // namespace corvane
