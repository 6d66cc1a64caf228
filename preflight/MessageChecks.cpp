/*
 * Judges the message and the delivery account's settings without any network access, working from
 * values that the caller has already gathered: copy sizes, merged text, missing pictures. Each
 * check is a function of its arguments and keeps no state, so they can run in any order. Most
 * return one finding, testing the gravest condition first; parts() collects several, because its
 * faults are independent of one another and can be mended together.
 */
#include "preflight/MessageChecks.h"

#include "broadcast/AccountDeliverability.h"
#include "compose/HtmlTokens.h"
#include "messages/MergeTokens.h"

#include <QLocale>
#include <QUrl>

namespace corvane::MessageChecks {
namespace {

// 1023 gives "1023 bytes" and 1536 gives "1.5 KB". There is no larger unit, so 10485760 reads
// "10240.0 KB". The C locale keeps the decimal point the same whatever the user's settings.
QString kilobytes(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 bytes").arg(bytes);
    return QLocale::c().toString(double(bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
}

bool followable(const QString& href)
{
    const QString value = href.trimmed();
    if (value.startsWith(QLatin1Char('#')))
        return true;
    const QUrl url(value, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

} // namespace

PreflightFinding size(const CopySize& copy, const std::optional<qint64>& serverLimit,
                      const QString& limitUnknownBecause)
{
    const QString check = QStringLiteral("size");
    // A copy of exactly the limit still passes. Without a known limit this test is skipped, and
    // the Ok text at the end says why the limit is unknown.
    if (serverLimit && copy.totalBytes > *serverLimit)
        return {PreflightLevel::Fail, check,
                QStringLiteral("The largest copy (for %1) is %2, more than the %3 the server "
                               "takes; make the message or its attachments smaller.")
                    .arg(copy.member, kilobytes(copy.totalBytes), kilobytes(*serverLimit))};
    if (copy.htmlBytes > ClipBytes)
        return {PreflightLevel::Warn, check,
                QStringLiteral("The largest copy (for %1) holds %2 of HTML; webmail shows the "
                               "first %3 and clips the rest. Shorten the message.")
                    .arg(copy.member, kilobytes(copy.htmlBytes), kilobytes(ClipBytes))};
    // The reason for an unknown limit may be empty, which is worded as the server giving none.
    // Below, a negative htmlBytes stands for a copy without HTML and drops that clause, which
    // would otherwise show a negative size.
    const QString limit =
        serverLimit ? QStringLiteral("the server takes up to %1").arg(kilobytes(*serverLimit))
                    : QStringLiteral("the server's limit is not known (%1)")
                          .arg(limitUnknownBecause.isEmpty() ? QStringLiteral("it gives none")
                                                             : limitUnknownBecause);
    return {PreflightLevel::Ok, check,
            QStringLiteral("The largest copy (for %1) is %2%3; %4.")
                .arg(copy.member, kilobytes(copy.totalBytes),
                     copy.htmlBytes < 0
                         ? QString()
                         : QStringLiteral(", %1 of it HTML").arg(kilobytes(copy.htmlBytes)),
                     limit)};
}

// Looks at the links of a and area tags and returns each bad address once, as written and in order
// of first appearance. An anchor without href is no link and is passed over; an empty href counts
// as bad.
QStringList badLinks(const QString& html)
{
    QStringList bad;
    HtmlTokenizer tokens(html);
    HtmlToken token;
    while (tokens.next(token)) {
        if (token.kind != HtmlToken::Kind::StartTag ||
            (token.name != QLatin1String("a") && token.name != QLatin1String("area")))
            continue;
        const HtmlAttribute* href = token.attribute(u"href");
        // A link made of a merge field is judged in a member's copy, not here.
        if (!href || href->value.contains(QLatin1String("<<")))
            continue;
        if (!followable(href->value) && !bad.contains(href->value))
            bad << href->value;
    }
    return bad;
}

// For plain text the other arguments are not looked at. For HTML the findings add up, from a
// missing text alternative to pictures to links, so a message can get three at once.
QList<PreflightFinding> parts(bool isHtml, bool textAlternative, const QStringList& missingPictures,
                              const QString& mergedHtml)
{
    const QString check = QStringLiteral("parts");
    if (!isHtml)
        return {{PreflightLevel::Ok, check,
                 QStringLiteral("The message is plain text: it has no pictures "
                                "or links to check.")}};
    QList<PreflightFinding> findings;
    if (!textAlternative)
        findings << PreflightFinding{
            PreflightLevel::Warn, check,
            QStringLiteral("The HTML goes out without a text alternative, which spam filters "
                           "hold against it. Switch on the text alternative in the delivery "
                           "account.")};
    if (!missingPictures.isEmpty())
        findings << PreflightFinding{
            PreflightLevel::Fail, check,
            QStringLiteral("These pictures of the message cannot be found, so no copy could "
                           "be sent: %1. Put them back beside the message file, or take them "
                           "out of the message.")
                .arg(missingPictures.join(QStringLiteral(", ")))};
    const QStringList links = badLinks(mergedHtml);
    if (!links.isEmpty())
        findings << PreflightFinding{
            PreflightLevel::Fail, check,
            QStringLiteral("These links cannot be followed from a mail: %1. Write them as "
                           "whole web addresses (https://…) or mailto: addresses.")
                .arg(links.join(QStringLiteral(", ")))};
    // Ok is added only when nothing else was found, so the list has at least one entry and an Ok
    // does not stand beside a fault.
    if (findings.isEmpty())
        findings << PreflightFinding{
            PreflightLevel::Ok, check,
            QStringLiteral("The message is HTML with a text alternative; every picture is "
                           "found and every link is absolute.")};
    return findings;
}

PreflightFinding unsubscribe(const Deliverability& settings)
{
    const QString check = QStringLiteral("unsubscribe");
    if (!settings.hasUnsubscribe())
        return {PreflightLevel::Fail, check,
                QStringLiteral("The delivery account has no unsubscribe address, so copies carry "
                               "no List-Unsubscribe field, which large providers require of "
                               "bulk senders. Give the account an unsubscribe address (https "
                               "for one click).")};
    // The address is trimmed, so one made of spaces counts as absent. Having passed the test
    // above, the account is taken to have the mailto address that the text quotes.
    if (settings.unsubscribeUrl.trimmed().isEmpty())
        return {PreflightLevel::Warn, check,
                QStringLiteral("Readers can unsubscribe by mail only (%1), but large providers "
                               "want one click. Give the delivery account an https unsubscribe "
                               "address too.")
                    .arg(settings.unsubscribeMailto)};
    return {PreflightLevel::Ok, check,
            QStringLiteral("Every copy carries a List-Unsubscribe field, so readers can leave "
                           "with one click: %1")
                .arg(settings.unsubscribeUrl)};
}

PreflightFinding postalAddress(const Deliverability& settings, const QString& mergedCopy,
                               bool isHtml)
{
    const QString check = QStringLiteral("postal");
    const QString address = settings.postalAddress.trimmed();
    // Has to come before the search: every string contains the empty one, so a missing address
    // would otherwise be reported as shown.
    if (address.isEmpty())
        return {PreflightLevel::Warn, check,
                QStringLiteral("The delivery account has no postal address, so copies carry "
                               "none; US and EU rules for commercial mail ask for the sender's. "
                               "Give the account one and put <<PostalAddress>> in the message.")};
    // Looks for the address as text in a finished copy, so one typed by hand counts as much as one
    // from the merge field. In HTML "Smith & Co" stands as "Smith &amp; Co", hence the escaped
    // forms. Letter case is ignored, but spacing and line breaks have to agree.
    const QString shown = isHtml ? MergeTokens::escapeHtml(address) : address;
    if (!mergedCopy.contains(shown, Qt::CaseInsensitive) &&
        !mergedCopy.contains(address.toHtmlEscaped(), Qt::CaseInsensitive))
        return {PreflightLevel::Warn, check,
                QStringLiteral("The copies do not show the sender's postal address (%1); put "
                               "<<PostalAddress>> in the message's footer.")
                    .arg(address)};
    return {PreflightLevel::Ok, check,
            QStringLiteral("Each copy shows the postal address %1.").arg(address)};
}

} // namespace corvane::MessageChecks
