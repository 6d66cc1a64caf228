/*
 * Reads a domain's SPF policy from DNS as a receiver would and works out what it says of a server
 * that the policy does not list. evaluate starts a fresh Walk and calls checkHost, which fetches
 * the TXT records, parses the whole policy with readTerm and then takes its terms from left to
 * right. For include and redirect, checkHost calls itself through the follow lambda, and the
 * nested calls share the Walk, so look-ups, void look-ups and the chain of open domains add up
 * over the whole tree. The step that finds a problem writes problem and remedy into the shared
 * result and returns an error outcome, which the callers above pass on unchanged.
 */
#include "preflight/SpfEvaluator.h"

#include "preflight/DnsResolver.h"

#include <QHostAddress>
#include <QRegularExpression>

#include <optional>

namespace corvane {
namespace {

// One term of a policy, as written and as read.
struct Term
{
    QString text;    // as written ("-include:example.org")
    QChar qualifier; // '+', '-', '~' or '?'
    QString name;    // the mechanism or modifier, lower case
    QString domain;  // the domain it names ("" when the term names none)
    // True for name=value terms such as redirect= and exp=. For these readTerm leaves qualifier
    // unset, so test modifier before reading qualifier.
    bool modifier = false;
};

// The records whose version section is exactly "v=spf1" (letter case aside).
QStringList spfRecords(const QStringList& records)
{
    QStringList found;
    for (const QString& record : records) {
        // The seventh character decides: "v=spf1 -all" and a bare "v=spf1" count, while "v=spf10
        // -all" is some other text and is passed over.
        if (record.size() >= 6 &&
            record.left(6).compare(QLatin1String("v=spf1"), Qt::CaseInsensitive) == 0 &&
            (record.size() == 6 || record.at(6) == QLatin1Char(' ')))
            found << record;
    }
    return found;
}

// Removes every well-formed macro and then looks for a percent sign that is left.
// "%{d}.example.org" becomes ".example.org" and passes; "50%.example.org" keeps its sign and
// fails.
bool validMacroString(const QString& text)
{
    static const QRegularExpression macro(
        QStringLiteral("%(\\{[slodiphcrtv][0-9]*r?[.\\-+,/_=]*\\}|%|_|-)"),
        QRegularExpression::CaseInsensitiveOption);
    QString rest = text;
    rest.remove(macro);
    return !rest.contains(QLatin1Char('%'));
}

// RFC 7208's domain-end: the last label is not all digits (so it is no address).
bool validDomain(const QString& domain)
{
    static const QRegularExpression topLabel(
        QStringLiteral("^([a-z0-9]*[a-z][a-z0-9]*|[a-z0-9]+-[a-z0-9-]*[a-z0-9])$"),
        QRegularExpression::CaseInsensitiveOption);
    QString name = domain;
    // One final dot marks a fully qualified name and is dropped first; otherwise the last label
    // would be empty and "example.org." would fail.
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    if (name.isEmpty() || name.contains(QLatin1String("..")))
        return false;
    if (name.contains(QLatin1Char('%')))
        return true; // the macros stand for the last labels
    return topLabel.match(name.section(QLatin1Char('.'), -1)).hasMatch();
}

bool validIp4(const QString& address)
{
    static const QRegularExpression dotted(QStringLiteral("^(\\d{1,3})(\\.\\d{1,3}){3}$"));
    if (!dotted.match(address).hasMatch())
        return false;
    for (const QString& part : address.split(QLatin1Char('.'))) {
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

// Reads a prefix length from 0 to most, which callers set to 32 for IPv4 and 128 for IPv6. An
// empty text fails, so an address with a slash and nothing after it is refused.
bool validPrefix(const QString& digits, int most)
{
    bool ok = false;
    const int length = digits.toInt(&ok);
    return ok && !digits.isEmpty() && digits.size() <= 3 && length >= 0 && length <= most;
}

// Splits "domain/24//64" into the domain and checks the prefix lengths.
bool splitDualCidr(const QString& target, QString& domain)
{
    // Both groups are optional and tied to the end, so a target without prefix lengths still
    // matches, with an empty match. That is why the length of the match is tested as well. In
    // "example.org/24//64" group 2 is "24" (IPv4) and group 4 is "64" (IPv6); in "example.org//64"
    // only group 4 is filled.
    static const QRegularExpression cidr(QStringLiteral("(/(\\d+))?(//(\\d+))?$"));
    const QRegularExpressionMatch match = cidr.match(target);
    if (match.hasMatch() && match.capturedLength(0) > 0) {
        if (match.capturedLength(2) > 0 && !validPrefix(match.captured(2), 32))
            return false;
        if (match.capturedLength(4) > 0 && !validPrefix(match.captured(4), 128))
            return false;
        domain = target.left(match.capturedStart(0));
    } else {
        domain = target;
    }
    // A slash that is left belongs to no valid prefix. "example.org/" and "example.org/24/24" end
    // here, the second because only its last "/24" is cut off.
    return !domain.contains(QLatin1Char('/'));
}

// Reads one term; returns the reason when it is not valid SPF.
std::optional<QString> readTerm(const QString& text, Term& term)
{
    term.text = text;
    // Modifiers are tried first. The name part admits neither ':' nor '/', so an equals sign
    // inside a mechanism's argument, as in "exists:a=b.example.org", does not turn it into a
    // modifier.
    static const QRegularExpression modifierForm(QStringLiteral("^([a-z][a-z0-9_.\\-]*)=(.*)$"),
                                                 QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch match = modifierForm.match(text); match.hasMatch()) {
        term.modifier = true;
        term.name = match.captured(1).toLower();
        term.domain = match.captured(2);
        if (!validMacroString(term.domain))
            return QStringLiteral("%1 holds a %-sign that starts no macro").arg(text);
        if (term.name == QLatin1String("redirect") || term.name == QLatin1String("exp")) {
            if (!validDomain(term.domain))
                return QStringLiteral("%1 does not name a domain").arg(text);
        }
        return std::nullopt; // other modifiers are ignored, as receivers do
    }
    QString rest = text;
    // A mechanism without a sign passes what it matches, so "include:example.org" reads the same
    // as "+include:example.org".
    term.qualifier = QLatin1Char('+');
    if (!rest.isEmpty() && QStringLiteral("+-~?").contains(rest.front())) {
        term.qualifier = rest.front();
        rest.remove(0, 1);
    }
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    // The name ends at the first ':' or '/', whichever comes earlier, or at the end of the term.
    // "mx/24" has the name "mx" and the tail "/24"; "ip6:2001:db8::/32" is cut at its first colon
    // only and keeps "2001:db8::/32" as its argument.
    const qsizetype nameEnd =
        colon >= 0 && (slash < 0 || colon < slash) ? colon : (slash >= 0 ? slash : rest.size());
    term.name = rest.left(nameEnd).toLower();
    // True also for a colon with nothing after it. "include:" therefore has an empty argument,
    // which validDomain refuses, and is not mistaken for a term without one.
    const bool hasArgument = colon == nameEnd && colon >= 0;
    const QString argument = hasArgument ? rest.mid(colon + 1) : QString();
    const QString tail = hasArgument ? QString() : rest.mid(nameEnd); // "/24" after a or mx
    const QString& name = term.name;

    if (name == QLatin1String("all")) {
        if (nameEnd != rest.size())
            return QStringLiteral("%1: all takes nothing after it").arg(text);
        return std::nullopt;
    }
    if (name == QLatin1String("include") || name == QLatin1String("exists")) {
        term.domain = argument;
        if (!hasArgument || !validMacroString(argument) || !validDomain(argument))
            return QStringLiteral("%1 does not name a domain").arg(text);
        return std::nullopt;
    }
    if (name == QLatin1String("a") || name == QLatin1String("mx")) {
        QString domain;
        // Prefix lengths may follow a named domain ("a:example.org/24") or the bare mechanism
        // ("a/24"). In the second case the domain comes out empty, which checkHost reads as the
        // domain of the policy itself.
        if (!splitDualCidr(hasArgument ? argument : tail, domain))
            return QStringLiteral("%1 has a prefix length that is not valid").arg(text);
        if (!hasArgument && !domain.isEmpty())
            return QStringLiteral("%1 is not an SPF term").arg(text);
        if (hasArgument && (!validMacroString(domain) || !validDomain(domain)))
            return QStringLiteral("%1 does not name a domain").arg(text);
        term.domain = domain;
        return std::nullopt;
    }
    if (name == QLatin1String("ptr")) {
        if (!tail.isEmpty() ||
            (hasArgument && (!validMacroString(argument) || !validDomain(argument))))
            return QStringLiteral("%1 does not name a domain").arg(text);
        term.domain = argument;
        return std::nullopt;
    }
    if (name == QLatin1String("ip4") || name == QLatin1String("ip6")) {
        // The address terms are only checked for form. Their domain stays empty, because checkHost
        // passes over them without a look-up.
        const bool four = name == QLatin1String("ip4");
        const qsizetype prefixAt = argument.indexOf(QLatin1Char('/'));
        const QString address = prefixAt < 0 ? argument : argument.left(prefixAt);
        const QString prefix = prefixAt < 0 ? QString() : argument.mid(prefixAt + 1);
        QHostAddress parsed;
        const bool addressOk = four ? validIp4(address)
                                    : parsed.setAddress(address) &&
                                          parsed.protocol() == QAbstractSocket::IPv6Protocol &&
                                          address.contains(QLatin1Char(':'));
        if (!hasArgument || !addressOk || (prefixAt >= 0 && !validPrefix(prefix, four ? 32 : 128)))
            return QStringLiteral("%1 is not a valid %2 address or range")
                .arg(text, four ? QStringLiteral("IPv4") : QStringLiteral("IPv6"));
        return std::nullopt;
    }
    return QStringLiteral("%1 is not an SPF mechanism").arg(text);
}

// The domain a term names, or nothing when it depends on each message (the
// sender's address, the client's address, …), which the preflight does not have.
std::optional<QString> expand(const QString& target, const QString& domain)
{
    // The final dot goes so that "example.org." and "example.org" are the same name to the loop
    // check in checkHost.
    if (!target.contains(QLatin1Char('%')))
        return target.endsWith(QLatin1Char('.')) ? target.chopped(1) : target;
    QString out;
    for (qsizetype i = 0; i < target.size(); ++i) {
        if (target[i] != QLatin1Char('%')) {
            out += target[i];
            continue;
        }
        const QStringView rest = QStringView(target).mid(i + 1);
        if (rest.startsWith(QLatin1Char('%'))) {
            out += QLatin1Char('%');
            ++i;
        } else if (rest.startsWith(QLatin1String("{d}"), Qt::CaseInsensitive) ||
                   rest.startsWith(QLatin1String("{o}"), Qt::CaseInsensitive)) {
            out += domain;
            // Three characters here and one by the loop's own step pass over the four of the
            // macro.
            i += 3;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// The exchanger of an MX record given as preference, space, name: "10 mail.example.org" gives
// "mail.example.org", and "0 ." gives ".".
QString mxHost(const QString& record)
{
    return record.section(QLatin1Char(' '), 1);
}

} // namespace

// The state of one evaluation, shared by reference through all nested checkHost calls. The limits
// hold for the whole tree of policies, so counting afresh in each call would let a deep tree pass.
struct SpfEvaluator::Walk
{
    SpfEvaluation& result;
    // Its last entry is the domain whose policy is being read; countLookup and countVoid name that
    // one as the place of a term. follow adds and removes entries in pairs.
    QStringList chain; // the domains under evaluation, outermost first
    QString topDomain;
    // The all term that settled the outcome and the domain whose policy holds it. A nested policy
    // writes here too, even when its outcome does not settle the outer one, so the outer policy
    // has to overwrite or clear it.
    QString decidingTerm;
    QString decidingDomain;
    QStringList voidTerms;
    QStringList voidDomains;     // where each void term stands
    // Means something only directly after a checkHost call that returned None, the one outcome
    // that sets it.
    bool lastLookupVoid = false; // the last policy looked for: the name had no TXT record
};

SpfEvaluator::SpfEvaluator(DnsResolver& dns)
    : m_dns(dns)
{
}

// Turns the outcome for the unlisted server into a verdict: pass, fail, softfail and neutral all
// mean a valid policy, and only the stranger fields tell them apart. "v=spf1 mx -all" comes out as
// Valid with "fail" and the term "-all", provided that its MX look-up goes through.
SpfEvaluation SpfEvaluator::evaluate(const QString& domain)
{
    SpfEvaluation result;
    // The values follow the order of Walk's fields, so a field added there needs its place here.
    // The domain is in lower case because follow compares lower-case names with the chain.
    Walk walk{result, {domain.toLower()}, domain.toLower(), {}, {}, {}, {}, false};
    const Outcome outcome = checkHost(domain.toLower(), walk, true);
    switch (outcome) {
    case Outcome::None:
        result.verdict = SpfEvaluation::Verdict::NoPolicy;
        break;
    case Outcome::TempError:
        result.verdict = SpfEvaluation::Verdict::Unanswered;
        break;
    case Outcome::PermError:
        result.verdict = SpfEvaluation::Verdict::Broken;
        break;
    case Outcome::Pass:
    case Outcome::Fail:
    case Outcome::SoftFail:
    case Outcome::Neutral:
        result.verdict = SpfEvaluation::Verdict::Valid;
        result.strangerResult = outcome == Outcome::Pass       ? QStringLiteral("pass")
                                : outcome == Outcome::Fail     ? QStringLiteral("fail")
                                : outcome == Outcome::SoftFail ? QStringLiteral("softfail")
                                                               : QStringLiteral("neutral");
        result.strangerTerm = walk.decidingTerm;
        result.strangerTermDomain = walk.decidingDomain;
        break;
    }
    // Two ptr terms in one policy, or a policy included from two places, give the same note twice.
    result.notes.removeDuplicates();
    return result;
}

// Counts one look-up against the limit of the whole evaluation and writes the problem when it is
// exceeded. Callers ask before they query, so the look-up over the limit is never sent. The count
// includes that one and ends at MaxLookups + 1.
bool SpfEvaluator::countLookup(const QString& term, Walk& walk)
{
    if (++walk.result.lookups <= MaxLookups)
        return true;
    walk.result.problem = QStringLiteral("RFC 7208 allows at most %1 DNS look-ups (include, a, "
                                         "mx, ptr, exists, redirect) for one check, and %2 in %3 "
                                         "is look-up %4")
                              .arg(MaxLookups)
                              .arg(term, walk.chain.back())
                              .arg(walk.result.lookups);
    walk.result.remedy =
        QStringLiteral("Take out the include: terms of services you do not send through, or "
                       "put the addresses they stand for in ip4: and ip6: terms, until at most "
                       "%1 look-ups remain.")
            .arg(MaxLookups);
    return false;
}

// Counts a look-up that found nothing and remembers its term and where it stands. Going over the
// limit is an error; up to it the caller carries on. The chain must already end at the policy that
// holds the term.
bool SpfEvaluator::countVoid(const QString& term, Walk& walk)
{
    walk.voidTerms << term;
    walk.voidDomains << walk.chain.back();
    if (++walk.result.voidLookups <= MaxVoidLookups)
        return true;
    walk.result.problem =
        QStringLiteral("RFC 7208 allows at most %1 look-ups that find nothing "
                       "(void look-ups), and %2 finds nothing after %3")
            .arg(MaxVoidLookups)
            .arg(term,
                 walk.voidTerms.mid(0, walk.voidTerms.size() - 1).join(QStringLiteral(" and ")));
    walk.result.remedy = QStringLiteral("Take out the terms that name domains without records: %1.")
                             .arg(walk.voidTerms.join(QStringLiteral(", ")));
    // The result has room for one domain beside the terms to remove. They are filled in only when
    // every void term stands in the same policy; otherwise the remedy text alone lists them.
    if (walk.voidDomains.count(walk.voidDomains.front()) == walk.voidDomains.size()) {
        walk.result.termsToRemove = walk.voidTerms;
        walk.result.termsDomain = walk.voidDomains.front();
    }
    return false;
}

// Evaluates the policy of one domain and returns its outcome. Only the top call stores the policy
// text in the result, so nested policies do not overwrite what the domain itself publishes.
SpfEvaluator::Outcome SpfEvaluator::checkHost(const QString& domain, Walk& walk, bool top)
{
    SpfEvaluation& result = walk.result;
    const DnsAnswer answer = m_dns.txt(domain);
    // No answer is kept apart from an empty answer: a silent server says nothing about the policy,
    // so this must not end as None.
    if (answer.unanswered()) {
        result.problem = answer.problem;
        return Outcome::TempError;
    }
    if (answer.status == DnsAnswer::Status::AliasLoop) {
        result.problem = answer.problem;
        result.remedy =
            QStringLiteral("Point the alias of %1 at a name that has records.").arg(domain);
        return Outcome::PermError;
    }
    const QStringList records = spfRecords(answer.records);
    // Stored before the count is checked, so that the result shows all the policies even when
    // there are several and the evaluation ends in an error.
    if (top)
        result.policies = records;
    if (records.isEmpty()) {
        // Tells a name without any TXT record, which counts as a void look-up, from one whose TXT
        // records hold no SPF policy, which does not.
        walk.lastLookupVoid = answer.status == DnsAnswer::Status::None;
        return Outcome::None;
    }
    if (records.size() > 1) {
        result.problem =
            QStringLiteral("RFC 7208 allows one SPF policy per domain, and %1 publishes %2")
                .arg(domain)
                .arg(records.size());
        result.remedy = QStringLiteral("Merge them into one TXT record.");
        return Outcome::PermError;
    }
    const QString& record = records.front();
    if (top)
        result.policy = record;

    QList<Term> terms;
    // Points into terms. It stays valid because the list is complete before the pointer is set and
    // is not changed afterwards.
    const Term* redirect = nullptr;
    bool hasExp = false;
    // The first six characters are the version. Empty parts are skipped, so several spaces between
    // terms do no harm.
    const QStringList words = record.mid(6).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    terms.reserve(words.size());
    QStringList wrongs;
    QStringList wrongWords;
    for (const QString& word : words) {
        Term term;
        if (const std::optional<QString> wrong = readTerm(word, term)) {
            wrongs << *wrong;
            wrongWords << word;
        }
        terms << term;
    }
    if (!wrongs.isEmpty()) {
        result.problem = QStringLiteral("%1 (in the record of %2)")
                             .arg(wrongs.join(QStringLiteral("; ")), domain);
        result.remedy =
            QStringLiteral("Correct or take out %1.").arg(wrongWords.join(QStringLiteral(" and ")));
        result.termsToRemove = wrongWords;
        result.termsDomain = domain;
        return Outcome::PermError;
    }
    for (const Term& term : std::as_const(terms)) {
        const bool isRedirect = term.modifier && term.name == QLatin1String("redirect");
        const bool isExp = term.modifier && term.name == QLatin1String("exp");
        if ((isRedirect && redirect) || (isExp && hasExp)) {
            result.problem =
                QStringLiteral("RFC 7208 allows one %1= in a policy, and that of %2 has more")
                    .arg(term.name, domain);
            result.remedy = QStringLiteral("Keep one %1= term.").arg(term.name);
            return Outcome::PermError;
        }
        if (isRedirect)
            redirect = &term;
        hasExp = hasExp || isExp;
    }
    const bool hasAll = std::any_of(terms.begin(), terms.end(), [](const Term& term) {
        return !term.modifier && term.name == QLatin1String("all");
    });

    // Evaluates the policy that an include or redirect names and leaves the outcome in sub, which
    // is never None afterwards: a target without a policy becomes PermError here.
    const auto follow = [&](const Term& term, const QString& target, Outcome& sub) {
        // Without this test two policies that include each other would recurse until the look-up
        // limit and be reported as too many look-ups. If a.example includes b.example, which
        // includes a.example, the text shows "a.example → b.example → a.example".
        if (walk.chain.contains(target.toLower())) {
            QStringList loop = walk.chain;
            loop << target.toLower();
            result.problem = QStringLiteral("%1 leads back to a policy under evaluation, a loop "
                                            "that receivers end as an error: %2")
                                 .arg(term.text, loop.join(QStringLiteral(" → ")));
            result.remedy =
                QStringLiteral("Take %1 out of the policy of %2.").arg(term.text, domain);
            result.termsToRemove = {term.text};
            result.termsDomain = domain;
            sub = Outcome::PermError;
            return;
        }
        walk.chain << target.toLower();
        sub = checkHost(target.toLower(), walk, false);
        // Removed before countVoid runs, so that the chain ends again at the policy holding the
        // term. It also lets two terms side by side name the same domain without counting as a
        // loop.
        walk.chain.removeLast();
        // A void target is an error either way; countVoid only decides which problem is reported.
        // Over the limit its text stands, and otherwise the branch below says that the domain has
        // no policy.
        if (sub == Outcome::None && walk.lastLookupVoid && !countVoid(term.text, walk)) {
            sub = Outcome::PermError;
        } else if (sub == Outcome::None) {
            result.problem = QStringLiteral("%1 names a domain that publishes no SPF policy, "
                                            "which RFC 7208 makes an error")
                                 .arg(term.text);
            result.remedy = QStringLiteral("Take %1 out of the policy of %2, or correct the "
                                           "domain it names.")
                                .arg(term.text, domain);
            result.termsToRemove = {term.text};
            result.termsDomain = domain;
            sub = Outcome::PermError;
        }
    };

    for (const Term& term : std::as_const(terms)) {
        if (term.modifier)
            continue;
        const QString& name = term.name;
        // What the policy says of a server when this term matches it; used for all and for an
        // include that passes.
        const Outcome matched = term.qualifier == QLatin1Char('-')   ? Outcome::Fail
                                : term.qualifier == QLatin1Char('~') ? Outcome::SoftFail
                                : term.qualifier == QLatin1Char('?') ? Outcome::Neutral
                                                                     : Outcome::Pass;
        // Ends the policy, so terms written after it are neither looked up nor counted.
        if (name == QLatin1String("all")) {
            walk.decidingTerm = term.text;
            walk.decidingDomain = domain;
            return matched;
        }
        // Address terms need no DNS and cost no look-up; they are taken as no match for the
        // unlisted server.
        if (name == QLatin1String("ip4") || name == QLatin1String("ip6"))
            continue;
        // Counted before the target is worked out, because a term whose domain depends on the
        // message still costs a receiver a look-up.
        if (!countLookup(term.text, walk))
            return Outcome::PermError;
        if (name == QLatin1String("ptr")) {
            result.notes << QStringLiteral("%1 uses ptr, which RFC 7208 asks senders not to use: "
                                           "it is slow, and many receivers skip it")
                                .arg(domain);
            continue;
        }
        // A bare a or mx means the domain whose policy is being read: within an included policy
        // that is the included domain, not the one the evaluation began with.
        const std::optional<QString> target =
            expand(term.domain.isEmpty() ? domain : term.domain, walk.topDomain);
        if (!target)
            continue; // it depends on each message (the sender's address, …): counted only
        if (name == QLatin1String("include")) {
            Outcome sub = Outcome::None;
            follow(term, *target, sub);
            // Errors of an included policy end the outer one as well; problem and remedy were
            // already written further down.
            if (sub == Outcome::PermError || sub == Outcome::TempError)
                return sub;
            if (sub == Outcome::Pass)
                return matched; // the included policy lets every server pass
            // Fail, softfail and neutral inside an include only mean that it did not match. With
            // "include:b.example ~all", where b.example ends in "-all", the evaluation goes on to
            // "~all" and the outcome is softfail.
            continue;
        }
        const DnsAnswer found =
            name == QLatin1String("mx") ? m_dns.mx(*target) : m_dns.addresses(*target);
        if (found.unanswered()) {
            result.problem = found.problem;
            return Outcome::TempError;
        }
        if (found.status == DnsAnswer::Status::AliasLoop) {
            result.problem = QStringLiteral("%1: %2").arg(term.text, found.problem);
            result.remedy = QStringLiteral("Point the alias of %1 at a name that has records, "
                                           "or take %2 out.")
                                .arg(*target, term.text);
            return Outcome::PermError;
        }
        if (!found.found()) {
            if (!countVoid(term.text, walk))
                return Outcome::PermError;
            continue;
        }
        if (name == QLatin1String("mx")) {
            // An exchanger of "." states that the domain takes no mail, so it names no server and
            // is left out of the count.
            const qsizetype hosts = std::count_if(
                found.records.begin(), found.records.end(),
                [](const QString& exchanger) { return mxHost(exchanger) != QLatin1String("."); });
            if (hosts > MaxMxNames) {
                result.problem = QStringLiteral("RFC 7208 allows an mx term at most %1 mail "
                                                "servers, and %2 has %3")
                                     .arg(MaxMxNames)
                                     .arg(*target)
                                     .arg(hosts);
                result.remedy = QStringLiteral("Name the servers that send with a: or ip4: "
                                               "terms instead of %1.")
                                    .arg(term.text);
                return Outcome::PermError;
            }
        }
    }

    // RFC 7208 6.1: redirect= counts only when no mechanism matched and there is no all.
    if (redirect && !hasAll) {
        // The redirect costs its look-up only here, after the mechanisms, wherever it stands in
        // the record.
        if (!countLookup(redirect->text, walk))
            return Outcome::PermError;
        const std::optional<QString> target = expand(redirect->domain, walk.topDomain);
        if (!target) {
            result.notes << QStringLiteral("%1 depends on each message, so it could not be "
                                           "followed here")
                                .arg(redirect->text);
            walk.decidingTerm = redirect->text;
            walk.decidingDomain = domain;
            return Outcome::Fail;
        }
        Outcome sub = Outcome::None;
        follow(*redirect, *target, sub);
        // Unlike an include, a redirect hands over the whole decision: the target's outcome is
        // returned as it is, and the deciding term and domain its policy left in walk stand.
        return sub;
    }
    // An included policy that did not match may have left its own all here, such as the "-all" of
    // b.example in "v=spf1 include:b.example". No term decided this outcome, so the text is
    // cleared.
    walk.decidingTerm.clear();
    walk.decidingDomain = domain;
    // A policy that runs out of terms without a match or a redirect is neutral, the default of RFC
    // 7208.
    return Outcome::Neutral;
}

} // namespace corvane
