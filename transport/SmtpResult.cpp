#include "transport/SmtpResult.h"

#include <QStringList>

#include <curl/curl.h>

namespace corvane::SmtpResult {
namespace {

const QString BreakLine = QStringLiteral("\r\n");

QString joined(std::initializer_list<const char*> parts)
{
    QStringList list;
    for (const char* part : parts)
        list << QString::fromUtf8(part);
    return list.join(BreakLine);
}

std::optional<QString> lineFor(int code, const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    return QString::number(code) + *text;
}

int refusedCommand(const CurlOutcome& o, int otherwise)
{
    using Command = CurlOutcome::Command;
    if (o.lastReplyCode < 400)
        return otherwise;
    switch (o.lastCommand) {
    case Command::Mail:
        return SenderRefused;
    case Command::Rcpt:
        return RecipientRefused;
    case Command::Data:
    case Command::EndOfData:
        return MessageError;
    case Command::Auth:
        return AuthFailed;
    case Command::Greeting:
    case Command::Ehlo:
    case Command::StartTls:
        return BadResponse;
    default:
        return otherwise;
    }
}

} // namespace

std::optional<QString> connectText(int code)
{
    switch (code) {
    case OutOfMemory:
        return joined({" The process has run out of memory, please clear any applications",
                       "that may be running and try again."});
    case ConversationError:
        return joined({" Error initiating the conversation with the mail server.",
                       "Please ensure that you had entered the correct domain."});
    case ConnectFailed:
        return QStringLiteral(" Error connecting to the SMTP mail server.");
    case NoServer:
        return QStringLiteral(" No mail server was specified, please make sure you have a valid "
                              "delivery account.");
    case SocketError:
        return QStringLiteral(" There was a problem with the connection and a socket error "
                              "occurred");
    case ResolveFailed:
        return QStringLiteral(" Could not resolve host.");
    case BadResponse:
        return QStringLiteral(" Connection succeeded, however SMTP server is sending a bad "
                              "response.");
    case Cancelled:
        return QStringLiteral(" Operation cancelled by user.");
    case ResolveTimeout:
        return QStringLiteral(" The operation timed-out while the host was being resolved.");
    case ConnectTimeout:
        return QStringLiteral(" The operation timed-out while connecting.");
    case AuthFailed:
        return QStringLiteral(" ESMTP Authentication failed.");
    case AuthNotSupported:
        return QStringLiteral(" The selected ESMTP Authentication mode is not supported by the "
                              "server.");
    case AuthProtocolError:
        return QStringLiteral(" ESMTP Authentication protocol error.");
    case SocketTimeout:
        return QStringLiteral(" Socket Timeout Error.");
    default:
        return std::nullopt;
    }
}

std::optional<QString> sendText(int code)
{
    switch (code) {
    case OutOfMemory:
        return QStringLiteral(" The process has run out of memory, please clear any "
                              "applications that may be running and try again.");
    case MessageError:
        return QStringLiteral(" An error has occurred due to a problem with the message body "
                              "or attachments.");
    case SenderRefused:
        return joined({" The from address was not formatted correctly or",
                       "was rejected by the SMTP mail server"});
    case RecipientRefused:
        return QStringLiteral(" An error was reported in response to a recipient address.");
    case BodyReadError:
    case AttachmentReadError:
        return joined({" Error opening/reading a file. ",
                       "If you have specified file attachments, ensure that ",
                       "they exist and that you have access to them."});
    case SocketError:
        return QStringLiteral(" There was a problem with the connection and a socket error "
                              "occurred");
    case ThreadError:
        return QStringLiteral(" Could not create thread.");
    case SocketTimeout:
        return QStringLiteral(" Socket Timeout Error.");
    default:
        return std::nullopt;
    }
}

std::optional<QString> connectLogLine(int code)
{
    return lineFor(code, connectText(code));
}

std::optional<QString> sendLogLine(int code)
{
    return lineFor(code, sendText(code));
}

QString startTlsMissingReason()
{
    return QStringLiteral("The server does not offer STARTTLS, which the account's security "
                          "requires; nothing was sent. Check the port and security with the "
                          "provider of the server.");
}

QString failureReason(const CurlOutcome& o, int code, const QString& lastReply)
{
    if (code == Ok)
        return QString();
    if (o.curlCode == CURLE_USE_SSL_FAILED)
        return startTlsMissingReason();
    if (o.lastReplyCode >= 400 && !lastReply.isEmpty())
        return QStringLiteral("The server replied: %1").arg(lastReply);
    return QString();
}

std::optional<QString> connectLogLine(int code, const QString& reason)
{
    if (reason.isEmpty())
        return connectLogLine(code);
    // The conversation's own text guesses at a wrong domain; a known reason says what it was.
    if (code == ConversationError)
        return lineFor(code, QStringLiteral(" Error initiating the conversation with the mail "
                                            "server.") +
                                 BreakLine + reason);
    return lineFor(code, connectText(code).value_or(QString()) + BreakLine + reason);
}

std::optional<QString> sendLogLine(int code, const QString& reason)
{
    if (reason.isEmpty())
        return sendLogLine(code);
    return lineFor(code, sendText(code).value_or(QString()) + BreakLine + reason);
}

int fromCurl(const CurlOutcome& o)
{
    if (o.readFailure != 0)
        return o.readFailure;
    switch (o.curlCode) {
    case CURLE_OK:
        // A server that offers no login would take the message unauthenticated.
        if (!o.sending && o.authWanted && o.newConnection && !o.authSent)
            return AuthNotSupported;
        return Ok;
    case CURLE_OUT_OF_MEMORY:
        return OutOfMemory;
    case CURLE_ABORTED_BY_CALLBACK:
        return Cancelled;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return NoServer;
    case CURLE_COULDNT_RESOLVE_HOST:
        return ResolveFailed;
    case CURLE_COULDNT_CONNECT:
        return ConnectFailed;
    case CURLE_OPERATION_TIMEDOUT:
        if (!o.resolved)
            return ResolveTimeout;
        return o.tcpConnected ? SocketTimeout : ConnectTimeout;
    case CURLE_LOGIN_DENIED:
        return o.authSent ? AuthFailed : AuthNotSupported;
    case CURLE_AUTH_ERROR:
        return AuthProtocolError;
    case CURLE_USE_SSL_FAILED:
        return o.authWanted ? AuthNotSupported : ConversationError;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return ConversationError;
    case CURLE_WEIRD_SERVER_REPLY:
        return refusedCommand(o, BadResponse);
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return refusedCommand(o, SocketError);
    default:
        return Unknown;
    }
}

bool isTemporary(int code, int replyCode)
{
    if (code == Ok || code == Cancelled)
        return false;
    switch (replyCode) {
    case 421: // service not available, closing the channel
    case 450: // mailbox unavailable (busy, greylisted)
    case 451: // local error in processing
    case 452: // insufficient storage
        return true;
    default:
        return code == SocketError;
    }
}

bool isUnreachable(int code)
{
    switch (code) {
    case ConnectFailed:
    case ConnectTimeout:
    case ResolveFailed:
    case ResolveTimeout:
        return true;
    default:
        return false;
    }
}

bool isPermanentRefusal(int code, int replyCode)
{
    return code == RecipientRefused && replyCode >= 500 && replyCode < 600;
}

} // namespace corvane::SmtpResult
