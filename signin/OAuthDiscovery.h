#pragma once

#include "signin/OAuthEndpoints.h"

#include <QString>

namespace corvane {

/// Reads an issuer's discovery document (ISSUER/.well-known/openid-configuration, RFC 8414
/// and OpenID Connect Discovery): the issuer must be https, or http on a loopback address; the
/// document must name that same issuer and endpoints of the same kind of address.
namespace OAuthDiscovery {

/// "" when the issuer's address may be used, else why not.
QString issuerProblem(const QString& issuer);
/// The issuer's endpoints (scopes left empty); throws Error when the document cannot be read
/// or does not hold up.
OAuthEndpoints discover(const QString& issuer);

} // namespace OAuthDiscovery
} // namespace corvane
