#pragma once

#include <QString>

namespace corvane {

/// The form of the addresses an account sends with (sender, reply-to, return path).
namespace MailAddress {

/// True when text is one bare address a mail server takes as it is: a dot-atom local part of
/// at most 64 characters, "@", and a domain name of two or more labels (letters, digits and
/// inner hyphens; an internationalised name counts by its ASCII form), 254 octets in all. No
/// display name, brackets, spaces, quoted local part or address literal.
bool isPlain(const QString& text);

} // namespace MailAddress
} // namespace corvane
