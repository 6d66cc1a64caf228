#include "preflight/DomainChecks.h"

#include "compose/DkimSigner.h"
#include "preflight/DnsResolver.h"

#include <QHash>
#include <QRegularExpression>

namespace corvane::DomainChecks {
namespace {

PreflightFinding finding(PreflightLevel level, const char* check, const QString& text)
{
    return {level, QString::fromLatin1(check), text};
}

PreflightFinding notChecked(const char* check, const char* what, const DnsAnswer& answer)
{
    return finding(PreflightLevel::Warn, check,
                   QStringLiteral("%1 could not be checked: %2.")
                       .arg(QString::fromLatin1(what), answer.problem));
}

// Records whose first tag is the version ("v=spf1", "v=DMARC1"), letter case ignored.
QStringList withVersion(const QStringList& records, const QString& version)
{
    QStringList found;
    for (const QString& record : records) {
        const QString text = record.trimmed();
        if (!text.startsWith(version, Qt::CaseInsensitive))
            continue;
        const QString rest = text.mid(version.size());
        if (rest.isEmpty() || rest.front().isSpace() || rest.front() == QLatin1Char(';'))
            found << text;
    }
    return found;
}

// The tags of a DKIM record ("v=DKIM1; k=rsa; p=..."), names in lower case.
QHash<QString, QString> tagsOf(const QString& record)
{
    QHash<QString, QString> tags;
    for (const QString& part : record.split(QLatin1Char(';'))) {
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        if (equals > 0)
            tags.insert(part.left(equals).trimmed().toLower(), part.mid(equals + 1).trimmed());
    }
    return tags;
}

QString publicKey(const QString& record)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return tagsOf(record).value(QStringLiteral("p")).remove(space);
}

} // namespace

QString domainOf(const QString& address)
{
    const QString trimmed = address.trimmed();
    const qsizetype at = trimmed.lastIndexOf(QLatin1Char('@'));
    QString domain = at < 0 ? QString() : trimmed.mid(at + 1);
    if (domain.endsWith(QLatin1Char('>')))
        domain.chop(1);
    return domain.toLower();
}

bool aligned(const QString& first, const QString& second)
{
    const QString a = first.toLower();
    const QString b = second.toLower();
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (a == b)
        return true;
    const QString& inner = a.size() > b.size() ? a : b;
    const QString& outer = a.size() > b.size() ? b : a;
    return outer.contains(QLatin1Char('.')) && inner.endsWith(QLatin1Char('.') + outer);
}

PreflightFinding spf(DnsResolver& dns, const QString& domain)
{
    const DnsAnswer answer = dns.txt(domain);
    if (answer.unanswered())
        return notChecked("spf", "SPF", answer);
    const QStringList policies = withVersion(answer.records, QStringLiteral("v=spf1"));
    if (policies.isEmpty())
        return finding(PreflightLevel::Fail, "spf",
                       QStringLiteral("%1 publishes no SPF policy, so receivers cannot tell that "
                                      "your mail server may send for it. Publish one TXT record "
                                      "such as \"v=spf1 mx -all\" naming your server.")
                           .arg(domain));
    if (policies.size() > 1)
        return finding(PreflightLevel::Fail, "spf",
                       QStringLiteral("%1 publishes %2 SPF policies; receivers treat that as an "
                                      "error and the check fails. Merge them into one TXT record: "
                                      "%3")
                           .arg(domain)
                           .arg(policies.size())
                           .arg(policies.join(QStringLiteral(" | "))));
    const QString& policy = policies.front();
    for (const QString& term : policy.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString lower = term.toLower();
        if (lower == QLatin1String("+all") || lower == QLatin1String("all") ||
            lower == QLatin1String("?all"))
            return finding(PreflightLevel::Warn, "spf",
                           QStringLiteral("%1's SPF policy ends in %2, which lets any server "
                                          "send as you, so it proves nothing. End it in -all "
                                          "(or ~all): %3")
                               .arg(domain, term, policy));
    }
    return finding(PreflightLevel::Ok, "spf", QStringLiteral("%1: %2").arg(domain, policy));
}

PreflightFinding dkim(DnsResolver& dns, const std::shared_ptr<const DkimSigner>& signer,
                      const QString& keyProblem, const QString& fromDomain)
{
    if (!keyProblem.isEmpty())
        return finding(PreflightLevel::Fail, "dkim",
                       QStringLiteral("The account's DKIM key cannot be used: %1").arg(keyProblem));
    if (!signer)
        return finding(PreflightLevel::Warn, "dkim",
                       QStringLiteral("Copies are not signed; large providers require DKIM "
                                      "signatures of bulk senders. Give the delivery account a "
                                      "DKIM domain, selector and key file."));
    QStringList problems;
    if (!aligned(signer->domain(), fromDomain))
        problems << QStringLiteral("The signing domain %1 does not align with the From domain "
                                   "%2, so DMARC does not count the signature; sign with %2 (or "
                                   "a domain inside it).")
                        .arg(signer->domain(), fromDomain);
    const QString name = signer->dnsName();
    const DnsAnswer answer = dns.txt(name);
    if (answer.unanswered()) {
        if (problems.isEmpty())
            return notChecked("dkim", "DKIM", answer);
        problems
            << QStringLiteral("The published key could not be checked: %1.").arg(answer.problem);
        return finding(PreflightLevel::Fail, "dkim", problems.join(QLatin1Char(' ')));
    }
    const QString ours = publicKey(signer->dnsRecord());
    QStringList published;
    for (const QString& record : answer.records) {
        if (tagsOf(record).contains(QStringLiteral("p")))
            published << publicKey(record);
    }
    if (published.isEmpty()) {
        problems.prepend(QStringLiteral("No DKIM key is published at %1; publish this TXT record "
                                        "there: %2")
                             .arg(name, signer->dnsRecord()));
    } else if (!published.contains(ours)) {
        problems.prepend(QStringLiteral("The key published at %1 is not the account's: published "
                                        "p=%2; the account's key file needs p=%3")
                             .arg(name, published.front(), ours));
    }
    if (!problems.isEmpty())
        return finding(PreflightLevel::Fail, "dkim", problems.join(QLatin1Char(' ')));
    return finding(PreflightLevel::Ok, "dkim",
                   QStringLiteral("%1 publishes the account's key; the signing domain %2 aligns "
                                  "with the From domain %3.")
                       .arg(name, signer->domain(), fromDomain));
}

PreflightFinding dmarc(DnsResolver& dns, const QString& domain)
{
    // From the From domain up to the organisational domain, as receivers look for the policy.
    QStringList labels = domain.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    for (int asked = 0; labels.size() >= 2 && asked < 8; ++asked, labels.removeFirst()) {
        const QString at = labels.join(QLatin1Char('.'));
        const QString name = QStringLiteral("_dmarc.") + at;
        const DnsAnswer answer = dns.txt(name);
        if (answer.unanswered())
            return notChecked("dmarc", "DMARC", answer);
        const QStringList policies = withVersion(answer.records, QStringLiteral("v=DMARC1"));
        if (policies.size() > 1)
            return finding(PreflightLevel::Warn, "dmarc",
                           QStringLiteral("%1 holds %2 DMARC policies, so receivers ignore them "
                                          "all; keep one.")
                               .arg(name)
                               .arg(policies.size()));
        if (policies.size() == 1)
            return finding(PreflightLevel::Ok, "dmarc",
                           at == domain ? QStringLiteral("%1: %2").arg(name, policies.front())
                                        : QStringLiteral("%1 (the organisational domain of %2): "
                                                         "%3")
                                              .arg(name, domain, policies.front()));
    }
    return finding(PreflightLevel::Warn, "dmarc",
                   QStringLiteral("No DMARC policy at _dmarc.%1 or a parent domain; large "
                                  "providers require one of bulk senders. Publish a TXT record "
                                  "such as \"v=DMARC1; p=none; rua=mailto:dmarc@%1\".")
                       .arg(domain));
}

PreflightFinding mx(DnsResolver& dns, const QString& domain)
{
    const DnsAnswer exchangers = dns.mx(domain);
    if (exchangers.unanswered())
        return notChecked("mx", "Whether returns can come back", exchangers);
    if (exchangers.found()) {
        QStringList hosts;
        for (const QString& record : exchangers.records) {
            const QString host = record.section(QLatin1Char(' '), 1);
            if (host != QLatin1String("."))
                hosts << host;
        }
        if (hosts.isEmpty())
            return finding(PreflightLevel::Fail, "mx",
                           QStringLiteral("%1 declares that it receives no mail (null MX), so "
                                          "returns cannot come back; send from a domain that "
                                          "receives mail.")
                               .arg(domain));
        return finding(PreflightLevel::Ok, "mx",
                       QStringLiteral("%1 receives mail at %2.")
                           .arg(domain, hosts.join(QStringLiteral(", "))));
    }
    const DnsAnswer addresses = dns.addresses(domain);
    if (addresses.unanswered())
        return notChecked("mx", "Whether returns can come back", addresses);
    if (addresses.found())
        return finding(PreflightLevel::Ok, "mx",
                       QStringLiteral("%1 has no MX record; mail to it goes to its address %2.")
                           .arg(domain, addresses.records.join(QStringLiteral(", "))));
    return finding(PreflightLevel::Fail, "mx",
                   QStringLiteral("%1 has neither an MX nor an address record, so returns "
                                  "cannot come back; publish an MX record for it.")
                       .arg(domain));
}

} // namespace corvane::DomainChecks
