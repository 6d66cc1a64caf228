#pragma once

namespace corvane {

/// Why the bytes of a message could not be produced. The numbers are the ones the mail
/// session reports for them, so a copy that cannot be read fails the same way everywhere.
namespace MimeReadError {
constexpr int None = 0;
constexpr int Body = 10;       // the body file cannot be read
constexpr int Attachment = 11; // an attachment or picture cannot be read
} // namespace MimeReadError

} // namespace corvane
