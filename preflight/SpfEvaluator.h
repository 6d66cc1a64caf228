#pragma once

#include <QString>
#include <QStringList>

namespace corvane {

class DnsResolver;

/// What a receiver's SPF check (RFC 7208) makes of a domain's policy.
struct SpfEvaluation
{
    enum class Verdict {
        NoPolicy,   // the domain publishes no SPF policy ("none")
        Unanswered, // a question went unanswered: the receiver's answer would be "temperror"
        Broken,     // the policy breaks a rule: the receiver's answer is "permerror"
        Valid,      // the policy can be evaluated
    };
    Verdict verdict = Verdict::NoPolicy;
    /// The domain's own policy record ("" when there is none or several).
    QString policy;
    /// Every policy record the domain publishes (more than one is itself a broken rule).
    QStringList policies;
    /// Broken: the rule broken, in words ("RFC 7208 allows at most 10 DNS look-ups …").
    /// Unanswered: why nothing is known.
    QString problem;
    /// Broken: what to change, in words.
    QString remedy;
    /// Broken, where taking terms out mends it: those terms, and the domain whose record holds
    /// them.
    QStringList termsToRemove;
    QString termsDomain;
    /// Valid: what a server the policy does not name gets: "pass", "neutral", "softfail" or
    /// "fail", and the term that decides it ("+all", "?all"; "" when the policy has no all).
    QString strangerResult;
    QString strangerTerm;
    /// The domain where the deciding term stands (itself, an included or redirected domain).
    QString strangerTermDomain;
    /// The DNS look-ups a receiver counts for a server the policy does not name, and the
    /// look-ups among them that found nothing.
    int lookups = 0;
    int voidLookups = 0;
    /// Valid: notes worth a warning (the discouraged ptr, terms that depend on each message).
    QStringList notes;
};

/// Evaluates a domain's SPF policy as a receiver does for a server that it does not name: the
/// worst case, where every term is looked at until an "all" decides. Counts the DNS look-ups
/// (include, a, mx, ptr, exists, redirect: at most 10) and the void ones among them (at most
/// 2), follows include and redirect= (a loop is named as such), checks every term's form and
/// tells what a stranger's server gets. The receiver's own questions about the sending server
/// (its address, its reverse name) are not asked: the preflight has no such server.
class SpfEvaluator
{
public:
    explicit SpfEvaluator(DnsResolver& dns);

    SpfEvaluation evaluate(const QString& domain);

    static constexpr int MaxLookups = 10;
    static constexpr int MaxVoidLookups = 2;
    static constexpr int MaxMxNames = 10;

private:
    enum class Outcome { Pass, Fail, SoftFail, Neutral, None, TempError, PermError };
    struct Walk;
    Outcome checkHost(const QString& domain, Walk& walk, bool top);
    bool countLookup(const QString& term, Walk& walk);
    bool countVoid(const QString& term, Walk& walk);

    DnsResolver& m_dns;
};

} // namespace corvane
