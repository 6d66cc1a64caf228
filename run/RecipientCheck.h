#pragma once

#include <QString>

namespace corvane {

/// Whether a member's address can be handed to the server at all.
namespace RecipientCheck {

/// True when address (spaces around it ignored) is an e-mail address by the lists' rule and
/// holds nothing that cannot stand inside "RCPT TO:<…>": no white space, control character
/// or angle bracket, and at most 254 octets. An empty address is not sendable.
bool isSendable(const QString& address);

} // namespace RecipientCheck
} // namespace corvane
