#pragma once

#include "preflight/Preflight.h"

#include <QString>

#include <memory>

namespace corvane {

class DkimSigner;
class DnsResolver;

/// The DNS checks of the preflight, each one finding. An unanswered question makes a warning
/// that the check could not be made.
namespace DomainChecks {

/// The domain of an address ("" when it has none), in lower case.
QString domainOf(const QString& address);
/// DMARC's relaxed alignment: the same domain, or one inside the other (both of at least two
/// labels).
bool aligned(const QString& first, const QString& second);

/// The SPF policy of the envelope sender's domain, evaluated as receivers do (SpfEvaluator):
/// a broken rule fails, a policy that lets strangers pass or tells nothing of them warns, and
/// so does an envelope domain that does not align with the From domain (DMARC then does not
/// count SPF). fromDomain "" takes the envelope domain for the From domain.
PreflightFinding spf(DnsResolver& dns, const QString& domain, const QString& fromDomain = {});
/// The key the account signs with is published at SELECTOR._domainkey.DOMAIN, and its domain
/// aligns with the From domain. signer is null when the account does not sign; keyProblem
/// says why the account's key cannot be used (when it signs).
PreflightFinding dkim(DnsResolver& dns, const std::shared_ptr<const DkimSigner>& signer,
                      const QString& keyProblem, const QString& fromDomain);
/// _dmarc.DOMAIN, or that of a parent domain (the organisational domain), holds a v=DMARC1
/// policy.
PreflightFinding dmarc(DnsResolver& dns, const QString& domain);
/// The domain receives mail: it has MX records (not the "no mail" MX) or an address.
PreflightFinding mx(DnsResolver& dns, const QString& domain);

} // namespace DomainChecks
} // namespace corvane
