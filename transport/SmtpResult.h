#pragma once

#include "compose/MimeReadError.h"

#include <QString>

#include <optional>

namespace corvane {

/// Result codes of the mail session (0 = success) and the log texts shown for them.
namespace SmtpResult {

constexpr int Ok = 0;
constexpr int NotConnected = 1; // a send without an open session (no log line)
constexpr int OutOfMemory = 3;
constexpr int MessageError = 4;      // the server refused the message text
constexpr int ConversationError = 5; // TLS handshake or certificate check failed
constexpr int SenderRefused = 7;
constexpr int RecipientRefused = 8;
constexpr int ConnectFailed = 9;
constexpr int BodyReadError = MimeReadError::Body;
constexpr int AttachmentReadError = MimeReadError::Attachment;
constexpr int NoServer = 15;
constexpr int SocketError = 16;
constexpr int ResolveFailed = 17;
constexpr int BadResponse = 18;
constexpr int ThreadError = 19;
constexpr int Cancelled = 20;
constexpr int ResolveTimeout = 21;
constexpr int ConnectTimeout = 22;
constexpr int AuthFailed = 24;
constexpr int AuthNotSupported = 25;
constexpr int AuthProtocolError = 26;
constexpr int SocketTimeout = 27;
constexpr int Unknown = 99; // any other failure (no log line)

/// The text logged after the code of a failed connect, or nothing for codes without one.
/// A CR LF inside the text marks where the log line joins two parts.
std::optional<QString> connectText(int code);

/// The text logged after the code of a failed send, or nothing for codes without one.
std::optional<QString> sendText(int code);

/// The log line of a failed connect: the decimal code followed by its text; nothing for 0 and
/// for codes without a text.
std::optional<QString> connectLogLine(int code);

/// The log line of a failed send, as connectLogLine.
std::optional<QString> sendLogLine(int code);

/// What the session saw of a failed libcurl transfer, used to pick the result code.
struct CurlOutcome
{
    enum class Command { None, Greeting, Ehlo, StartTls, Auth, Mail, Rcpt, Data, EndOfData, Other };

    int curlCode = 0;                    // CURLcode of the transfer
    bool sending = false;                // a message transfer (else a connect)
    bool newConnection = true;           // the transfer opened a connection (not reused)
    bool resolved = false;               // the host name was resolved
    bool tcpConnected = false;           // the TCP connection was made
    Command lastCommand = Command::None; // the last command the server answered or was sent
    int lastReplyCode = 0;               // the server's last reply code
    bool authWanted = false;             // a login was asked for
    bool authSent = false;               // an AUTH command was sent
    int readFailure = 0;                 // 10 or 11 when reading the body or an attachment failed
};

/// The result code for a libcurl outcome (0 for CURLE_OK).
int fromCurl(const CurlOutcome& outcome);

/// Why an operation with that outcome and result code failed, in words, when the code alone
/// would blame the wrong thing: STARTTLS required but not offered, or the server's own reply
/// (lastReply) when it refused a command. "" otherwise.
QString failureReason(const CurlOutcome& outcome, int code, const QString& lastReply);

/// Why a connect failed whose security requires STARTTLS from a server that does not offer it.
QString startTlsMissingReason();

/// The log line of a failed connect or send (connectLogLine, sendLogLine) with its reason: a
/// known reason takes the place of the code's guess (a wrong domain for a conversation that
/// failed), else follows the code's text. Nothing for codes without a line.
std::optional<QString> connectLogLine(int code, const QString& reason);
std::optional<QString> sendLogLine(int code, const QString& reason);

/// True when a failed operation is worth trying again later: the server answered "try later"
/// (421, 450, 451, 452) or the connection dropped.
bool isTemporary(int code, int replyCode);
/// True when no connection to the server could be made (refused, timed out, name not
/// resolved): a server that is down or restarting. Temporary once the server was reached
/// earlier in a run; a failure at the first connect is a setting to correct instead.
bool isUnreachable(int code);
/// True when the server refused the recipient for good (a 5xx answer to RCPT).
bool isPermanentRefusal(int code, int replyCode);

} // namespace SmtpResult
} // namespace corvane
