/*
 * Separates a typed sender into display name and address, then judges whether the two suit the
 * delivery account. split fills both fields, and problem reads them, so split comes first.
 */
#include "broadcast/SenderName.h"

#include "datastore/AddressRules.h"

namespace corvane {

SenderName SenderName::split(const QString& typed)
{
    SenderName parts;
    long long start = 0;
    parts.address = Connections_DB::ExtractNextEmail(typed, start);
    if (parts.address.isEmpty()) {
        parts.name = typed;
        return parts;
    }
    QString rest = typed;
    const qsizetype bracket = rest.indexOf(QLatin1Char('<'));
    if (bracket >= 0 && rest.indexOf(parts.address, bracket) > bracket)
        rest = rest.left(bracket);
    else
        rest.remove(parts.address, Qt::CaseInsensitive);
    rest = rest.trimmed();
    // The size test keeps a lone quote mark from counting as both ends.
    if (rest.size() >= 2 && rest.front() == QLatin1Char('"') && rest.back() == QLatin1Char('"'))
        rest = rest.mid(1, rest.size() - 2).trimmed();
    parts.name = rest;
    return parts;
}

QString SenderName::problem(const QString& accountFrom) const
{
    if (address.isEmpty())
        return QString();
    // Tested before the comparison, so a bare address gets this advice even when it differs from
    // the account's.
    if (name.isEmpty())
        return QStringLiteral("\"From (name):\" is the name recipients see beside the sender's "
                              "address, which comes from the delivery account (%1). Please type "
                              "a name there, for example: Tennis Club.")
            .arg(accountFrom.trimmed());
    if (address.compare(accountFrom.trimmed(), Qt::CaseInsensitive) != 0)
        return QStringLiteral("The sender's address comes from the delivery account: %1, not %2. "
                              "Type only the name in \"From (name):\", or choose an account "
                              "that sends from %2.")
            .arg(accountFrom.trimmed(), address);
    return QString();
}

} // namespace corvane
