#include "broadcast/MailAddress.h"

#include <QRegularExpression>
#include <QUrl>

namespace corvane::MailAddress {
namespace {

// RFC 5321, 4.5.3.1: local part 64 octets, the whole path 256 with its two brackets.
constexpr qsizetype MaxLocalPart = 64;
constexpr qsizetype MaxAddress = 254;

} // namespace

bool isPlain(const QString& text)
{
    static const QRegularExpression dotAtom(
        QStringLiteral("^[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(?:\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*$"));
    static const QRegularExpression domainName(
        QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?"
                       "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)+$"));
    const qsizetype at = text.lastIndexOf(QLatin1Char('@'));
    if (at <= 0)
        return false;
    const QString local = text.left(at);
    const QString domain = text.mid(at + 1);
    if (local.size() > MaxLocalPart || !dotAtom.match(local).hasMatch())
        return false;
    // An internationalised domain is checked (and later sent) in its ASCII form.
    const QString ascii = QString::fromLatin1(QUrl::toAce(domain));
    if (ascii.isEmpty() || !domainName.match(ascii).hasMatch())
        return false;
    // A top-level name is never all digits: "a@10.0.0.1" is an address literal in disguise.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (digits.match(ascii.section(QLatin1Char('.'), -1)).hasMatch())
        return false;
    return local.size() + 1 + ascii.size() <= MaxAddress;
}

} // namespace corvane::MailAddress
