#pragma once

#include <QString>

#include <optional>

namespace corvane {

/// The replies of providers that no longer take a password login, told apart from a wrong
/// password: Microsoft's "535 5.7.139" (basic authentication turned off) and "550 5.7.30"
/// (basic authentication not supported for client submission), Google's "534-5.7.9
/// Application-specific password required".
namespace PasswordRefusal {

/// The program's words for such a reply line of the transcript ("< 535 5.7.139 ..."), naming
/// the sign-in that replaces the password; none for any other line.
std::optional<QString> messageFor(const QString& transcriptLine);

} // namespace PasswordRefusal
} // namespace corvane
