#include "run/RecipientCheck.h"

#include "datastore/AddressRules.h"

namespace corvane::RecipientCheck {

namespace {

// The longest address a server takes (RFC 5321, 4.5.3.1.3: a path of 256 octets, brackets
// included); a longer one is refused whatever it holds.
constexpr qsizetype MaxAddressOctets = 254;

} // namespace

bool isSendable(const QString& address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty() || !Connections_DB::IsValidEmail(trimmed) ||
        trimmed.toUtf8().size() > MaxAddressOctets)
        return false;
    for (const QChar c : trimmed) {
        if (c.isSpace() || c.category() == QChar::Other_Control || c == QLatin1Char('<') ||
            c == QLatin1Char('>'))
            return false;
    }
    return true;
}

} // namespace corvane::RecipientCheck
