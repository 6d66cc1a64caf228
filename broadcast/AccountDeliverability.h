#pragma once

#include <QString>

namespace corvane {

/// What a delivery account sets for mail that providers accept, kept in a table of its own
/// keyed by the account's name: the unsubscribe addresses (either may hold merge tokens), the
/// DKIM signing domain, selector and private key file, whether HTML messages go out with a
/// text alternative, and the return path (the address returns go to; each copy's envelope
/// sender is that address with the copy's token added). An account without a row has the
/// defaults: no unsubscribe address, no signature, text alternative on, the sender's address
/// as envelope sender.
struct Deliverability
{
    QString unsubscribeMailto; // an address or mailto: URL
    QString unsubscribeUrl;    // an https:// URL
    QString dkimDomain;
    QString dkimSelector;
    QString dkimKeyFile;
    bool textAlternative = true;
    QString returnPath;    // envelope sender of each copy, with +TOKEN in its local part
    QString postalAddress; // the sender's, for <<PostalAddress>>; may hold line breaks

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
/// form, a return path that is not a plain address short enough to carry a token, or DKIM
/// settings that are not all three given (domain, selector, key file). The key itself is read
/// by DkimSigner::load.
QString problem(const Deliverability& settings);

} // namespace AccountDeliverability
} // namespace corvane
