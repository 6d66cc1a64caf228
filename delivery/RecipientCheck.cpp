/*
 * Accepts an address for sending only if, once trimmed, it passes the datastore's rule and the
 * stricter character check here.
 */
#include "delivery/RecipientCheck.h"

#include "datastore/AddressRules.h"

namespace corvane::RecipientCheck {

bool isSendable(const QString& address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty() || !Connections_DB::IsValidEmail(trimmed))
        return false;
    // Angle brackets delimit addresses in SMTP, and a line break would end the command.
    for (const QChar c : trimmed) {
        if (c.isSpace() || c.category() == QChar::Other_Control || c == QLatin1Char('<') ||
            c == QLatin1Char('>'))
            return false;
    }
    return true;
}

} // namespace corvane::RecipientCheck
