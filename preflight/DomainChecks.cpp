/*
 * Turns DNS answers about a sending domain into preflight findings: one graded sentence for the
 * user and, where a TXT record would cure the fault, that record ready to publish. The four checks
 * (SPF, DKIM, DMARC, MX) share no state beyond the DnsResolver passed in, so they need no fixed
 * order among themselves. Each returns at the first condition that settles its grade, so the order
 * of the tests inside a check decides which fault the user hears of. The helpers in the unnamed
 * namespace parse tag lists, word the requests to the DNS operator and edit SPF policies term by
 * term.
 */
#include "preflight/DomainChecks.h"

#include "compose/DkimSigner.h"
#include "preflight/DmarcRecord.h"
#include "preflight/DnsResolver.h"
#include "preflight/SpfEvaluator.h"

#include <QHash>
#include <QRegularExpression>

namespace corvane::DomainChecks {
namespace {

// Leaves the finding's last field, the record to publish, at its default; publish() is the
// counterpart that fills it. Use this one when there is no exact record to offer.
PreflightFinding finding(PreflightLevel level, const char* check, const QString& text)
{
    return {level, QString::fromLatin1(check), text};
}

// Warns instead of failing because a silent server says nothing about the domain itself. It
// expects an Unanswered answer, whose problem completes the sentence.
PreflightFinding notChecked(const char* check, const char* what, const DnsAnswer& answer)
{
    return finding(PreflightLevel::Warn, check,
                   QStringLiteral("%1 could not be checked: %2.")
                       .arg(QString::fromLatin1(what), answer.problem));
}

// Records whose first tag is the version ("v=spf1", "v=DMARC1"), letter case ignored.
QStringList withVersion(const QStringList& records, const QString& version)
{
    // Other TXT records often share a name with the policy, so they are dropped here before the
    // callers count. A caller that finds more than one left treats that as a fault in itself.
    QStringList found;
    for (const QString& record : records) {
        const QString text = record.trimmed();
        if (!text.startsWith(version, Qt::CaseInsensitive))
            continue;
        // The version has to end where the tag ends. For v=spf1, "v=spf1 mx" leaves " mx" and is
        // kept, while "v=spf10 mx" leaves "0 mx" and is not; a record that is nothing but the
        // version also counts.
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
        // Splits at the first equals sign, so base64 padding stays in the value: "p=AbC==" gives p
        // the value "AbC==". Parts without a name or without an equals sign are skipped, and a tag
        // given twice keeps its last value.
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        if (equals > 0)
            tags.insert(part.left(equals).trimmed().toLower(), part.mid(equals + 1).trimmed());
    }
    return tags;
}

// The record goes into the finding twice: at the end of the sentence for reading, and alone in the
// last field so that it can be used without cutting it out of the text. The text in ask must
// therefore end so that a colon and the record can follow.
PreflightFinding publish(PreflightLevel level, const char* check, const QString& found,
                         const QString& ask, const QString& record)
{
    return {level, QString::fromLatin1(check),
            found + QLatin1Char(' ') + ask + QStringLiteral(": ") + record, record};
}

// "Ask whoever runs example.org's DNS to publish this TXT record [at NAME] [how]"; the record
// itself follows after a colon.
QString askToPublish(const QString& domain, const QString& name, const QString& how)
{
    QString text =
        QStringLiteral("Ask whoever runs %1's DNS to publish this TXT record").arg(domain);
    // An empty name means that the record belongs at the domain itself, as with SPF, so no place
    // is mentioned.
    if (!name.isEmpty())
        text += QStringLiteral(" at ") + name;
    if (!how.isEmpty())
        text += QLatin1Char(' ') + how;
    return text;
}

// "Ask whoever runs example.org's DNS to replace WHAT with this TXT record [at NAME]".
QString askToReplace(const QString& domain, const QString& name, const QString& what)
{
    QString text = QStringLiteral("Ask whoever runs %1's DNS to replace %2 with this TXT record")
                       .arg(domain, what);
    if (!name.isEmpty())
        text += QStringLiteral(" at ") + name;
    return text;
}

// The policy with the term that lets strangers pass, or tells nothing of them, made ~all.
QString withEnding(const QString& policy, const QString& term)
{
    QStringList terms = policy.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The term is matched exactly as it is written in the policy. "v=spf1 mx ?all" with the term
    // "?all" becomes "v=spf1 mx ~all"; with an empty term, meaning that the policy has no all,
    // "v=spf1 mx" gets ~all appended. Splitting and joining also reduces runs of spaces to one.
    const qsizetype at = term.isEmpty() ? -1 : terms.indexOf(term);
    if (at >= 0) {
        terms[at] = QStringLiteral("~all");
        return terms.join(QLatin1Char(' '));
    }
    return terms.join(QLatin1Char(' ')) + QStringLiteral(" ~all");
}

// The policy without the terms that break it, still ending in an all or a redirect=.
QString withoutTerms(const QString& policy, const QStringList& terms)
{
    QStringList kept = policy.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Each listed term takes away one occurrence, so a term that stands twice in the policy has to
    // be listed twice to vanish altogether.
    for (const QString& term : terms)
        kept.removeOne(term);
    // Taking out terms may have taken the ending too, and a policy without one gives unnamed
    // servers "neutral", which spf() itself warns about. mid(1) skips the qualifier, so "-all",
    // "~all" and "?all" are all recognised as well as a bare "all".
    const bool ends = std::any_of(kept.begin(), kept.end(), [](const QString& term) {
        const QString lower = term.toLower();
        return lower == QLatin1String("all") || lower.mid(1) == QLatin1String("all") ||
               lower.startsWith(QLatin1String("redirect="));
    });
    if (!ends)
        kept << QStringLiteral("~all");
    return kept.join(QLatin1Char(' '));
}

// Several SPF policies as one: every term of each but its all and redirect, and the first
// policy's ending.
QString mergedPolicy(const QStringList& policies)
{
    // "v=spf1 mx -all" and "v=spf1 include:a.example ~all" merge into "v=spf1 mx include:a.example
    // -all". The version is written once here and cut from each policy by mid(1) below.
    QStringList terms{QStringLiteral("v=spf1")};
    QString ending;
    for (const QString& policy : policies) {
        const QStringList words = policy.split(QLatin1Char(' '), Qt::SkipEmptyParts).mid(1);
        for (const QString& word : words) {
            const QString lower = word.toLower();
            const bool isAll =
                lower == QLatin1String("all") || lower.mid(1) == QLatin1String("all");
            if (isAll || lower.startsWith(QLatin1String("redirect="))) {
                // The first all met in any of the policies wins, so a policy that ends in
                // redirect= leaves the choice to a later one. A redirect= is dropped and does not
                // become the ending.
                if (ending.isEmpty() && isAll)
                    ending = word;
                continue;
            }
            // Duplicates are found by exact text, so "mx" and "MX" would both stay. Leaving out
            // repeats matters because terms such as mx and include: count towards SPF's look-up
            // limit.
            if (!terms.contains(word))
                terms << word;
        }
    }
    // The ending is added after the loop because terms behind an all are not evaluated; placed
    // earlier, it would cut off the terms of the later policies.
    terms << (ending.isEmpty() ? QStringLiteral("~all") : ending);
    return terms.join(QLatin1Char(' '));
}

// Here at is the domain whose _dmarc name held the record, and domain is the From domain. They
// differ when dmarc() climbed to a parent, and then the text names both, while the request to
// change the record goes to whoever runs at.
PreflightFinding dmarcFinding(const QString& record, const QString& name, const QString& at,
                              const QString& domain)
{
    const DmarcRecord tags(record);
    const QString where =
        at == domain ? name
                     : QStringLiteral("%1 (the organisational domain of %2)").arg(name, domain);
    // Rule breaks come before the policy is read, so the two Ok findings below speak of a record
    // without reported problems. All problems are joined into one sentence, and tags.mended()
    // supplies the replacement record. The grade is Fail when the policy itself is broken and Warn
    // otherwise.
    if (!tags.problems().isEmpty()) {
        QStringList rules;
        for (const DmarcRecord::Problem& problem : tags.problems())
            rules << problem.text;
        const PreflightLevel level =
            tags.breaksPolicy() ? PreflightLevel::Fail : PreflightLevel::Warn;
        return publish(level, "dmarc",
                       QStringLiteral("The DMARC record at %1 breaks RFC 7489: %2 (the record "
                                      "now: %3).")
                           .arg(where, rules.join(QStringLiteral("; ")), record),
                       askToReplace(at, name, QStringLiteral("the record")), tags.mended());
    }
    const QString& policy = tags.policy();
    if (policy == QLatin1String("none"))
        return finding(PreflightLevel::Ok, "dmarc",
                       QStringLiteral("The DMARC record at %1 asks receivers only for reports, "
                                      "not to hold back mail that fails the checks; once the "
                                      "reports show your copies passing, move to p=quarantine: "
                                      "%2")
                           .arg(where, record));
    return finding(PreflightLevel::Ok, "dmarc",
                   QStringLiteral("The DMARC record at %1 asks receivers to %2 mail that fails "
                                  "the checks, so others cannot send as %3: %4")
                       .arg(where,
                            policy == QLatin1String("reject") ? QStringLiteral("refuse")
                                                              : QStringLiteral("quarantine"),
                            domain, record));
}

// White space is removed because a long key may be published with breaks in it, and the keys are
// compared as plain strings. Without a p tag the result is empty, the same as for "p=", so a
// caller that must tell the two apart has to look in tagsOf() first, as dkim() does.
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

// The order of the arguments does not matter, since the longer name is taken as the inner one.
// "news.example.org" matches "example.org", but "a.example.org" does not match its sibling
// "b.example.org". An empty name matches nothing, not even another empty one.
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
    // The dot put before the outer name keeps "notexample.org" from matching "example.org", and
    // the dot required inside it keeps a bare "org" from matching every name below it.
    return outer.contains(QLatin1Char('.')) && inner.endsWith(QLatin1Char('.') + outer);
}

// Works in two stages: the switch returns for each verdict but Valid, and the code after it grades
// a policy that evaluates correctly. There a policy open to strangers is reported before the
// evaluator's notes and the alignment, so those stay unmentioned until the ending is mended.
PreflightFinding spf(DnsResolver& dns, const QString& domain, const QString& fromDomain)
{
    SpfEvaluator evaluator(dns);
    const SpfEvaluation result = evaluator.evaluate(domain);
    switch (result.verdict) {
    case SpfEvaluation::Verdict::Unanswered:
        return finding(
            PreflightLevel::Warn, "spf",
            QStringLiteral("SPF could not be checked: %1. Check again later.").arg(result.problem));
    case SpfEvaluation::Verdict::NoPolicy: {
        const QString record = QStringLiteral("v=spf1 mx -all");
        return publish(PreflightLevel::Fail, "spf",
                       QStringLiteral("%1 has no SPF record, so receivers cannot tell that your "
                                      "mail server may send for it and many take your copies "
                                      "for spam.")
                           .arg(domain),
                       askToPublish(domain, QString(),
                                    QStringLiteral("naming your mail provider's servers (the "
                                                   "include: term your provider gives, or mx "
                                                   "for a server of your own), for example")),
                       record);
    }
    case SpfEvaluation::Verdict::Broken:
        // Several records are tested first because this fault has its own cure, a merged policy.
        // The term removal below works on a single policy.
        if (result.policies.size() > 1) {
            const QString merged = mergedPolicy(result.policies);
            return publish(PreflightLevel::Fail, "spf",
                           QStringLiteral("%1 has %2 SPF records (%3), and receivers then fail "
                                          "every SPF check: RFC 7208 allows one.")
                               .arg(domain)
                               .arg(result.policies.size())
                               .arg(result.policies.join(QStringLiteral(" | "))),
                           askToReplace(domain, QString(), QStringLiteral("them")), merged);
        }
        // A corrected record is offered when the terms at fault stand in this domain's own record.
        // If they belong to another domain, say one that is included, editing this record by
        // removing them would change nothing, so the finding below gives the remedy in words.
        if (!result.termsToRemove.isEmpty() && result.termsDomain == domain &&
            !result.policy.isEmpty())
            return publish(PreflightLevel::Fail, "spf",
                           QStringLiteral("The SPF record of %1 breaks a rule, so receivers "
                                          "count SPF as an error for every copy: %2. %3")
                               .arg(domain, result.problem, result.remedy),
                           askToReplace(domain, QString(), QStringLiteral("its SPF record")),
                           withoutTerms(result.policy, result.termsToRemove));
        return finding(PreflightLevel::Fail, "spf",
                       QStringLiteral("The SPF record of %1 breaks a rule, so receivers count "
                                      "SPF as an error for every copy: %2. Ask whoever runs "
                                      "%1's DNS to change it: %3%4")
                           .arg(domain, result.problem, result.remedy,
                                result.policy.isEmpty()
                                    ? QString()
                                    : QStringLiteral(" (the record now: %1)").arg(result.policy)));
    case SpfEvaluation::Verdict::Valid:
        break;
    }

    // The term that decides about strangers may stand in another domain's record that this one
    // leads to. This flag then keeps the code from proposing a change to a record that does not
    // hold the term.
    const bool ownTerm = result.strangerTermDomain == domain;
    const QString lookups = QStringLiteral("%1 of the %2 DNS look-ups allowed")
                                .arg(result.lookups)
                                .arg(SpfEvaluator::MaxLookups);
    // The stranger is a server that the policy does not name. "pass" and "neutral" both leave it
    // unhindered and so warn; other results go on to the notes below.
    if (result.strangerResult == QLatin1String("pass") ||
        result.strangerResult == QLatin1String("neutral")) {
        const bool passesAll = result.strangerResult == QLatin1String("pass");
        QString found;
        if (result.strangerTerm.isEmpty())
            found = QStringLiteral("The SPF record of %1 ends without an all term, so receivers "
                                   "learn nothing about servers it does not name (they get "
                                   "\"neutral\"): anyone may send as %1.")
                        .arg(ownTerm ? domain : result.strangerTermDomain);
        else if (passesAll)
            found = QStringLiteral("The SPF record of %1 ends in %2, which lets every server on "
                                   "the Internet send as %3, so it proves nothing.")
                        .arg(result.strangerTermDomain, result.strangerTerm, domain);
        else
            found = QStringLiteral("The SPF record of %1 ends in %2, so receivers learn nothing "
                                   "about servers it does not name (they get \"neutral\"): "
                                   "anyone may send as %3.")
                        .arg(result.strangerTermDomain, result.strangerTerm, domain);
        if (!ownTerm)
            found +=
                QStringLiteral(" %1 takes that from %2.").arg(domain, result.strangerTermDomain);
        // Only with the domain's own term can the new record be worked out from result.policy.
        // Otherwise the advice is to change the other domain's record or stop referring to it.
        if (ownTerm && !result.policy.isEmpty()) {
            const QString record = withEnding(result.policy, result.strangerTerm);
            return publish(PreflightLevel::Warn, "spf", found,
                           askToReplace(domain, QString(), QStringLiteral("its SPF record")),
                           record);
        }
        return finding(PreflightLevel::Warn, "spf",
                       found + QStringLiteral(" Ask whoever runs %1's DNS to end that record in "
                                              "~all or -all, or take it out of %2's record.")
                                   .arg(result.strangerTermDomain, domain));
    }
    QStringList notes = result.notes;
    // SPF vouches for the return path's domain, while DMARC protects the From domain, so a valid
    // policy is of no use to DMARC when the two do not match. An empty fromDomain skips the test.
    if (!fromDomain.isEmpty() && !aligned(domain, fromDomain))
        notes << QStringLiteral("the copies' return path is at %1, which does not match the "
                                "From domain %2, so DMARC does not count SPF (give the account "
                                "a return path at %2 or a domain inside it)")
                     .arg(domain, fromDomain);
    if (!notes.isEmpty())
        return finding(PreflightLevel::Warn, "spf",
                       QStringLiteral("The SPF record of %1 works (%2), but %3: %4")
                           .arg(domain, lookups, notes.join(QStringLiteral("; ")), result.policy));
    return finding(PreflightLevel::Ok, "spf",
                   QStringLiteral("The SPF record of %1 names the servers that may send for it "
                                  "and turns the others away (%2): %3")
                       .arg(domain, lookups, result.policy));
}

PreflightFinding dkim(DnsResolver& dns, const std::shared_ptr<const DkimSigner>& signer,
                      const QString& keyProblem, const QString& fromDomain)
{
    // Tested before the signer, so that an account with an unusable key hears about the key and
    // not that signing is switched off. The null test that follows must stay ahead of everything
    // below, which dereferences signer.
    if (!keyProblem.isEmpty())
        return finding(PreflightLevel::Fail, "dkim",
                       QStringLiteral("Copies cannot be signed: the account's DKIM key cannot be "
                                      "used (%1). Choose the key file again in the delivery "
                                      "account.")
                           .arg(keyProblem));
    if (!signer)
        return finding(PreflightLevel::Warn, "dkim",
                       QStringLiteral("Copies are not signed, and large providers require DKIM "
                                      "signatures of bulk senders. Give the delivery account a "
                                      "DKIM domain, selector and key file; this check then says "
                                      "which record to publish."));
    // Alignment needs no DNS, so it is judged before the question is asked and its result is kept
    // even when the question goes unanswered.
    QStringList problems;
    if (!aligned(signer->domain(), fromDomain))
        problems << QStringLiteral("The copies are signed for %1, which does not match the From "
                                   "domain %2, so DMARC does not count the signature. Sign with "
                                   "%2 (or a domain inside it).")
                        .arg(signer->domain(), fromDomain);
    const QString name = signer->dnsName();
    const DnsAnswer answer = dns.txt(name);
    if (answer.unanswered()) {
        // With no other fault a silent server gives a mere warning. A signing domain that does not
        // match is a failure whatever DNS would have said, so then the finding is Fail and
        // mentions the missing answer as well.
        if (problems.isEmpty())
            return notChecked("dkim", "DKIM", answer);
        problems
            << QStringLiteral("The published key could not be checked: %1.").arg(answer.problem);
        return finding(PreflightLevel::Fail, "dkim", problems.join(QLatin1Char(' ')));
    }
    // Our own record goes through the same publicKey() as the published ones, so differences in
    // spacing or in the other tags do not count as a different key.
    const QString ours = publicKey(signer->dnsRecord());
    QStringList published;
    for (const QString& record : answer.records) {
        // The test is for the presence of p, not for a value. DKIM uses an empty "p=" for a
        // revoked key; it is listed as an empty string and so reported as a wrong key, not as a
        // missing one. Records without p are ignored.
        if (tagsOf(record).contains(QStringLiteral("p")))
            published << publicKey(record);
    }
    // Stays empty when alignment is the sole problem: the published key is right then, and the
    // finding must not offer a record to publish.
    QString record;
    if (published.isEmpty()) {
        record = signer->dnsRecord();
        // Prepended, so that the fault in DNS is read before the alignment problem that may
        // already be in the list.
        problems.prepend(QStringLiteral("No DKIM key is published at %1, so receivers cannot "
                                        "check the copies' signatures. %2: %3")
                             .arg(name, askToPublish(signer->domain(), name, QString()), record));
    } else if (!published.contains(ours)) {
        // One match among several published keys is enough to avoid this branch. When none
        // matches, the first is quoted as an example of what was found.
        record = signer->dnsRecord();
        problems.prepend(QStringLiteral("The key published at %1 is not the account's "
                                        "(published p=%2), so every signature fails. %3: %4")
                             .arg(name, published.front(),
                                  askToReplace(signer->domain(), name, QStringLiteral("the key")),
                                  record));
    }
    if (!problems.isEmpty())
        return {PreflightLevel::Fail, QStringLiteral("dkim"), problems.join(QLatin1Char(' ')),
                record};
    return finding(PreflightLevel::Ok, "dkim",
                   QStringLiteral("%1 publishes the account's key, and the signing domain %2 "
                                  "matches the From domain %3: receivers can check every copy's "
                                  "signature.")
                       .arg(name, signer->domain(), fromDomain));
}

PreflightFinding dmarc(DnsResolver& dns, const QString& domain)
{
    // From the From domain up to the organisational domain, as receivers look for the policy.
    QStringList labels = domain.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    // For "news.example.org" this asks at _dmarc.news.example.org and then at _dmarc.example.org,
    // and stops before the bare "org". The limit of eight bounds the number of questions for a
    // name with very many labels.
    for (int asked = 0; labels.size() >= 2 && asked < 8; ++asked, labels.removeFirst()) {
        const QString at = labels.join(QLatin1Char('.'));
        const QString name = QStringLiteral("_dmarc.") + at;
        const DnsAnswer answer = dns.txt(name);
        // An unanswered question ends the climb, because a record may exist at this level and
        // would take precedence over the parent's. Going on could report a policy that does not
        // apply.
        if (answer.unanswered())
            return notChecked("dmarc", "DMARC", answer);
        if (answer.status == DnsAnswer::Status::AliasLoop)
            return finding(PreflightLevel::Fail, "dmarc",
                           QStringLiteral("No receiver can read the DMARC record of %1: %2. Ask "
                                          "whoever runs %1's DNS to point the alias at a name "
                                          "that has records.")
                               .arg(at, answer.problem));
        const QStringList policies = withVersion(answer.records, QStringLiteral("v=DMARC1"));
        // More than one policy also ends the climb, with no record proposed, since which one to
        // keep is for the domain's owner to decide. With none, the loop goes on to the parent.
        if (policies.size() > 1)
            return finding(PreflightLevel::Warn, "dmarc",
                           QStringLiteral("%1 holds %2 DMARC records, and receivers then ignore "
                                          "them all (RFC 7489 allows one). Ask whoever runs "
                                          "%3's DNS to keep one of them: %4")
                               .arg(name)
                               .arg(policies.size())
                               .arg(at, policies.join(QStringLiteral(" | "))));
        if (policies.size() == 1)
            return dmarcFinding(policies.front(), name, at, domain);
    }
    // The name is built afresh from the full domain, as the loop has used up its labels by now.
    // The proposed record uses p=none, which asks for reports without having any mail held back.
    const QString name = QStringLiteral("_dmarc.") + domain;
    return publish(PreflightLevel::Warn, "dmarc",
                   QStringLiteral("%1 has no DMARC record (none at %2 or a parent domain), and "
                                  "large providers require one of bulk senders.")
                       .arg(domain, name),
                   askToPublish(domain, name,
                                QStringLiteral("(the reports go to the rua= address: use a "
                                               "mailbox that you read)")),
                   QStringLiteral("v=DMARC1; p=none; rua=mailto:dmarc@%1").arg(domain));
}

// Follows the order in which mail is delivered: MX records first, and the domain's own address
// only when there are none. An unanswered question at either step gives a warning, so silence is
// not taken for a missing record.
PreflightFinding mx(DnsResolver& dns, const QString& domain)
{
    const DnsAnswer exchangers = dns.mx(domain);
    if (exchangers.unanswered())
        return notChecked("mx", "Whether returns can come back", exchangers);
    if (exchangers.found()) {
        QStringList hosts;
        for (const QString& record : exchangers.records) {
            // Records read "PREFERENCE HOST", so section 1 is the host. A null MX, "0 .", yields
            // "." and is left out; if nothing else remains, the domain has declared that it takes
            // no mail, and its address must not be tried instead.
            const QString host = record.section(QLatin1Char(' '), 1);
            if (host != QLatin1String("."))
                hosts << host;
        }
        if (hosts.isEmpty())
            return finding(PreflightLevel::Fail, "mx",
                           QStringLiteral("%1 declares that it receives no mail (null MX), so "
                                          "returns cannot come back. Send from a domain that "
                                          "receives mail.")
                               .arg(domain));
        return finding(PreflightLevel::Ok, "mx",
                       QStringLiteral("%1 receives mail at %2.")
                           .arg(domain, hosts.join(QStringLiteral(", "))));
    }
    // SMTP delivers to a domain's address when it has no MX record, so an A or AAAA record is
    // enough for returns to arrive.
    const DnsAnswer addresses = dns.addresses(domain);
    if (addresses.unanswered())
        return notChecked("mx", "Whether returns can come back", addresses);
    if (addresses.found())
        return finding(PreflightLevel::Ok, "mx",
                       QStringLiteral("%1 has no MX record; mail to it goes to its address %2.")
                           .arg(domain, addresses.records.join(QStringLiteral(", "))));
    return finding(PreflightLevel::Fail, "mx",
                   QStringLiteral("%1 has neither an MX nor an address record, so returns "
                                  "cannot come back. Ask whoever runs %1's DNS to publish an MX "
                                  "record naming the server that receives its mail.")
                       .arg(domain));
}

} // namespace corvane::DomainChecks
