#include "transport/SmtpClient.h"

#include "compose/MimeMessage.h"
#include "compose/MimeStream.h"
#include "transport/SmtpResult.h"
#include "transport/SmtpSecurity.h"

#include <QDateTime>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>

#include <utility>

namespace corvane {
namespace {

using Direction = SmtpTranscript::Direction;

// How much of a message is handed to the socket before waiting for it to drain, so that a
// large attachment is never held whole in memory.
constexpr qint64 WriteAhead = 256 * 1024;
constexpr qint64 ReadPiece = 64 * 1024;
// Without a time-out of the account's own, the wait for a reply that RFC 5321 suggests.
constexpr int DefaultTimeoutSeconds = 300;

bool isAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0x7f)
            return false;
    }
    return true;
}

// The address as it goes after "MAIL FROM:" or "RCPT TO:"; a non-ASCII domain in its ASCII
// form for a server without SMTPUTF8.
QByteArray pathOf(const QString& address, bool utf8)
{
    if (utf8)
        return address.toUtf8();
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return address.toUtf8();
    const QString domain = address.mid(at + 1);
    if (isAscii(domain))
        return address.toUtf8();
    const QByteArray ace = QUrl::toAce(domain);
    return address.left(at + 1).toUtf8() + (ace.isEmpty() ? domain.toUtf8() : ace);
}

bool localPartIsAscii(const QString& address)
{
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    return isAscii(at < 0 ? address : address.left(at));
}

} // namespace

struct SmtpClient::Copy
{
    MimeMessage message;
    std::unique_ptr<MimeStream> stream;
    bool held = false;
    enum class Stage { Queued, Envelope, Body, Ended } stage = Stage::Queued;
    int envelopeWritten = 0; // MAIL, RCPT, DATA written so far (one at a time without pipelining)
    int outstanding = 0;     // replies still to come
    bool mailAccepted = false;
    bool failed = false;
    bool cancelled = false;
    int code = 0;
    int replyCode = 0;
    QString reason;
    QString replyText;       // the server's reply that failed it ("550 5.4.5 …"), else empty
    bool atLineStart = true; // for dot-stuffing: the last byte written ended a line
    QByteArray lastTwo;      // the last bytes of the body, to end it on a line of its own
};

SmtpClient::SmtpClient(QObject* parent)
    : MailTransport(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &SmtpClient::onTimeout);
}

SmtpClient::~SmtpClient()
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void SmtpClient::setLogFile(const QString& path)
{
    if (m_log.isOpen() && m_log.fileName() == path)
        return;
    m_log.close();
    if (path.isEmpty())
        return;
    m_log.setFileName(path);
    const bool created = !m_log.exists();
    if (m_log.open(QIODevice::WriteOnly | QIODevice::Append) && created)
        m_log.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void SmtpClient::log(Direction direction, const QByteArray& bytes)
{
    const QStringList lines = m_transcript.lines(direction, bytes);
    if (lines.isEmpty())
        return;
    if (m_log.isOpen()) {
        const QByteArray stamp =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ")).toUtf8();
        for (const QString& line : lines)
            m_log.write(stamp + line.toUtf8() + '\n');
        m_log.flush();
    }
    for (const QString& line : lines)
        emit ConnectLog(line, 0);
}

void SmtpClient::note(const QString& text)
{
    log(Direction::Note, text.toUtf8());
}

void SmtpClient::finishLater(int code, bool connect)
{
    QMetaObject::invokeMethod(
        this,
        [this, code, connect] {
            setLastReplyCode(0);
            setLastReason(QString());
            if (connect)
                emit connectFinished(code);
            else
                emit sendFinished(code);
        },
        Qt::QueuedConnection);
}

// --- operations ------------------------------------------------------------------------------

void SmtpClient::beginConnect(const SmtpServerSettings& settings)
{
    m_settings = settings;
    m_closeWanted = false;
    if (settings.host.trimmed().isEmpty()) {
        m_connected = false;
        finishLater(SmtpResult::NoServer, true);
        return;
    }
    m_connectPending = true;
    startConnection();
}

void SmtpClient::startConnection()
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket.release()->deleteLater();
    }
    m_tls = false;
    m_startTlsSent = false;
    m_extensions.clear();
    m_authMechanisms.clear();
    m_reader.clear();
    m_awaited.clear();
    m_out.clear();
    m_transcript.setSecret(
        m_settings.authenticate
            ? (m_settings.bearerToken.isEmpty() ? m_settings.password : m_settings.bearerToken)
            : QString());
    m_transcript.beginOperation();
    m_socket = std::make_unique<QSslSocket>();
    QSslSocket* socket = m_socket.get();
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    const QByteArray bundle = qgetenv("CURL_CA_BUNDLE");
    if (!bundle.isEmpty())
        tls.setCaCertificates(QSslCertificate::fromPath(QString::fromLocal8Bit(bundle)));
    socket->setSslConfiguration(tls);
    socket->setPeerVerifyName(m_settings.host.trimmed());
    connect(socket, &QSslSocket::connected, this, &SmtpClient::onConnected);
    connect(socket, &QSslSocket::encrypted, this, &SmtpClient::onEncrypted);
    connect(socket, &QSslSocket::readyRead, this, &SmtpClient::onReadyRead);
    connect(socket, &QSslSocket::errorOccurred, this, &SmtpClient::onSocketError);
    connect(socket, &QSslSocket::bytesWritten, this, [this] {
        armTimer();
        if (m_phase == Phase::Ready)
            pump();
    });
    m_phase = Phase::Connecting;
    QString host = m_settings.host.trimmed();
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    const auto port = quint16(m_settings.port);
    if (SmtpSecurity::tlsFor(m_settings) == SmtpSecurity::Tls::Implicit)
        socket->connectToHostEncrypted(host, port, m_settings.host.trimmed());
    else
        socket->connectToHost(host, port);
    armTimer();
}

void SmtpClient::beginSend(const MimeMessage& message)
{
    queueSend(message, false);
}

void SmtpClient::beginHeldSend(const MimeMessage& message)
{
    queueSend(message, true);
}

void SmtpClient::queueSend(const MimeMessage& message, bool held)
{
    if (!m_connected && !m_connectPending) {
        finishLater(SmtpResult::NotConnected, false);
        return;
    }
    auto copy = std::make_unique<Copy>();
    copy->message = message;
    copy->held = held;
    m_copies.push_back(std::move(copy));
    schedulePump();
}

void SmtpClient::releaseHeld()
{
    for (const auto& copy : m_copies)
        copy->held = false;
    schedulePump();
}

void SmtpClient::cancelTransfer()
{
    bool midConversation = false;
    for (const auto& copy : m_copies)
        midConversation = midConversation || copy->stage != Copy::Stage::Queued;
    const auto cancelled = std::exchange(m_copies, {});
    for (std::size_t i = 0; i < cancelled.size(); ++i)
        finishLater(SmtpResult::Cancelled, false);
    if (m_connectPending) {
        m_connectPending = false;
        if (!std::exchange(m_quietConnect, false)) {
            m_connected = false;
            finishLater(SmtpResult::Cancelled, true);
        }
        midConversation = true;
    }
    if (midConversation && m_socket) {
        // The server is in the middle of a message or a login: only a new connection is sure
        // to accept nothing more of it. The next message reconnects.
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket.release()->deleteLater();
        m_awaited.clear();
        m_phase = Phase::Idle;
        m_timer->stop();
    }
}

void SmtpClient::closeConnection()
{
    m_connected = false;
    m_closeWanted = true;
    if (m_copies.empty() && !m_connectPending)
        quit();
}

void SmtpClient::quit()
{
    m_closeWanted = false;
    m_timer->stop();
    if (!m_socket)
        return;
    if (m_phase == Phase::Ready) {
        command("QUIT");
        flush();
    }
    m_phase = Phase::Idle;
    QSslSocket* socket = m_socket.release();
    socket->setParent(this); // gone with the client at the latest
    socket->disconnect(this);
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QSslSocket::errorOccurred, socket, &QObject::deleteLater);
    socket->disconnectFromHost();
    m_transcript.setSecret(QString());
}

// --- the socket ------------------------------------------------------------------------------

void SmtpClient::armTimer()
{
    const bool waiting = m_phase != Phase::Idle && m_phase != Phase::Quitting &&
                         (m_phase != Phase::Ready || !m_awaited.empty() ||
                          (!m_copies.empty() && m_copies.front()->stage != Copy::Stage::Queued));
    if (!waiting) {
        m_timer->stop();
        return;
    }
    const int seconds =
        m_settings.timeoutSeconds > 0 ? m_settings.timeoutSeconds : DefaultTimeoutSeconds;
    m_timer->start(seconds * 1000);
}

void SmtpClient::onConnected()
{
    // A client that waits to fill a segment stalls on the small final "." line.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (!m_socket->isEncrypted() &&
        SmtpSecurity::tlsFor(m_settings) == SmtpSecurity::Tls::Implicit) {
        m_phase = Phase::Handshake;
        return;
    }
    m_phase = Phase::Greeting;
}

void SmtpClient::onEncrypted()
{
    m_tls = true;
    if (!m_startTlsSent) {
        m_phase = Phase::Greeting; // implicit TLS: the greeting comes now
        return;
    }
    // After STARTTLS the server forgets what it offered: ask again.
    m_extensions.clear();
    m_authMechanisms.clear();
    m_phase = Phase::Ehlo;
    command("EHLO localhost");
    flush();
}

void SmtpClient::command(const QByteArray& line)
{
    log(Direction::ToServer, line);
    m_out += line;
    m_out += "\r\n";
}

void SmtpClient::flush()
{
    if (m_out.isEmpty() || !m_socket)
        return;
    m_socket->write(m_out);
    m_out.clear();
    armTimer();
}

void SmtpClient::onReadyRead()
{
    if (!m_socket)
        return;
    const QByteArray bytes = m_socket->readAll();
    if (bytes.isEmpty())
        return;
    armTimer();
    m_reader.feed(bytes);
    while (m_socket) {
        const auto reply = m_reader.next();
        for (const QByteArray& raw : m_reader.takeRawLines())
            log(Direction::FromServer, raw);
        if (!reply) {
            if (m_reader.malformed())
                dropConnection(SmtpResult::BadResponse);
            break;
        }
        if (m_phase == Phase::Ready)
            onCopyReply(*reply);
        else if (m_phase != Phase::Quitting && m_phase != Phase::Idle)
            onConnectReply(*reply);
    }
    if (m_socket && m_phase == Phase::Ready)
        schedulePump();
    flush();
}

void SmtpClient::onSocketError()
{
    if (!m_socket)
        return;
    onReadyRead(); // what came before the error (an early 421) is read first
    if (!m_socket)
        return;
    const auto error = m_socket->error();
    int code = SmtpResult::SocketError;
    if (m_phase == Phase::Connecting) {
        code = error == QAbstractSocket::HostNotFoundError    ? SmtpResult::ResolveFailed
               : error == QAbstractSocket::SocketTimeoutError ? SmtpResult::ConnectTimeout
                                                              : SmtpResult::ConnectFailed;
    } else if (m_phase == Phase::Handshake || error == QAbstractSocket::SslHandshakeFailedError ||
               error == QAbstractSocket::SslInvalidUserDataError) {
        code = SmtpResult::ConversationError;
    }
    note(m_socket->errorString());
    dropConnection(code);
}

void SmtpClient::onTimeout()
{
    if (!m_socket)
        return;
    if (!m_copies.empty() && m_copies.front()->stage == Copy::Stage::Body &&
        m_copies.front()->held && m_awaited.empty()) {
        note(QStringLiteral("The end of the message was held too long; it was not sent."));
        dropConnection(SmtpResult::Cancelled);
        return;
    }
    note(QStringLiteral("The server did not answer in time."));
    dropConnection(m_phase == Phase::Connecting ? SmtpResult::ConnectTimeout
                                                : SmtpResult::SocketTimeout);
}

void SmtpClient::dropConnection(int code, const QString& reason)
{
    m_timer->stop();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket.release()->deleteLater();
    }
    const Phase phase = std::exchange(m_phase, Phase::Idle);
    m_awaited.clear();
    m_out.clear();
    if (m_connectPending && phase != Phase::Ready) {
        finishConnect(code, m_transcript.lastReplyCode(), reason);
        return;
    }
    // Every message not yet answered ends with the code: it may be sent again.
    for (const auto& copy : m_copies) {
        failCopy(*copy, code, 0, reason);
        copy->outstanding = 0;
        copy->stage = Copy::Stage::Ended;
    }
    finishReady();
}

// --- the login conversation ------------------------------------------------------------------

void SmtpClient::onConnectReply(const SmtpReply& reply)
{
    switch (m_phase) {
    case Phase::Greeting:
        if (reply.code != 220) {
            dropConnection(SmtpResult::BadResponse,
                           QStringLiteral("The server replied: %1").arg(reply.text()));
            return;
        }
        // Dovecot's submission service (2.3) aborts the connection when the next message's
        // RCPT arrives while it still relays the one before: there each message waits for the
        // answer to the one before it (its own commands still go in one group).
        m_acrossMessages = !reply.text().contains(QLatin1String("Dovecot"), Qt::CaseInsensitive);
        m_phase = Phase::Ehlo;
        command("EHLO localhost");
        return;
    case Phase::Ehlo:
        if (reply.code != 250) {
            m_phase = Phase::Helo; // a server from before ESMTP
            command("HELO localhost");
            return;
        }
        for (qsizetype i = 1; i < reply.lines.size(); ++i) {
            const QList<QByteArray> words = reply.lines[i].trimmed().toUpper().split(' ');
            QByteArray keyword = words.value(0);
            if (keyword.startsWith("AUTH=")) { // the form of old servers
                m_authMechanisms += keyword.mid(5);
                continue;
            }
            m_extensions.insert(keyword);
            if (keyword == "AUTH")
                m_authMechanisms += words.mid(1);
        }
        afterEhlo();
        return;
    case Phase::Helo:
        if (reply.code != 250) {
            dropConnection(SmtpResult::BadResponse,
                           QStringLiteral("The server replied: %1").arg(reply.text()));
            return;
        }
        afterEhlo();
        return;
    case Phase::StartTls:
        if (reply.code != 220) {
            if (SmtpSecurity::tlsFor(m_settings) == SmtpSecurity::Tls::Required) {
                dropConnection(m_settings.authenticate ? SmtpResult::AuthNotSupported
                                                       : SmtpResult::ConversationError,
                               QStringLiteral("The server replied: %1").arg(reply.text()));
                return;
            }
            m_extensions.remove("STARTTLS"); // plain, as the account allows
            afterEhlo();
            return;
        }
        m_phase = Phase::Handshake;
        m_startTlsSent = true;
        m_socket->startClientEncryption();
        return;
    case Phase::Auth:
        if (reply.code == 235) {
            finishConnect(SmtpResult::Ok, reply.code);
            return;
        }
        if (reply.code == 334) {
            const QByteArray user = m_settings.user.toUtf8();
            if (m_authMechanism == "LOGIN")
                command((m_authStep++ == 0 ? user : m_settings.password.toUtf8()).toBase64());
            else if (m_authMechanism == "PLAIN")
                command(('\0' + user + '\0' + m_settings.password.toUtf8()).toBase64());
            else
                command(QByteArray()); // a bearer refused: its error said, the reply follows
            return;
        }
        dropConnection(reply.code == 504 ? SmtpResult::AuthNotSupported : SmtpResult::AuthFailed,
                       QStringLiteral("The server replied: %1").arg(reply.text()));
        return;
    default:
        return;
    }
}

void SmtpClient::afterEhlo()
{
    const auto tls = SmtpSecurity::tlsFor(m_settings);
    if (!m_tls && tls != SmtpSecurity::Tls::Off && offers("STARTTLS")) {
        m_phase = Phase::StartTls;
        command("STARTTLS");
        return;
    }
    if (!m_tls && tls == SmtpSecurity::Tls::Required) {
        const QString reason = SmtpResult::startTlsMissingReason();
        note(QStringLiteral("The server does not offer STARTTLS: the login is not sent "
                            "over an unencrypted connection."));
        dropConnection(m_settings.authenticate ? SmtpResult::AuthNotSupported
                                               : SmtpResult::ConversationError,
                       reason);
        return;
    }
    if (m_settings.authenticate) {
        startAuth();
        return;
    }
    finishConnect(SmtpResult::Ok, 250);
}

void SmtpClient::startAuth()
{
    if (!m_tls && !SmtpSecurity::loginAllowedInClear(m_settings.host)) {
        note(QStringLiteral("The login is not sent over an unencrypted connection."));
        dropConnection(SmtpResult::AuthNotSupported);
        return;
    }
    const bool bearer = !m_settings.bearerToken.isEmpty();
    const QList<QByteArray> wanted =
        bearer ? QList<QByteArray>{"OAUTHBEARER", "XOAUTH2"} : QList<QByteArray>{"PLAIN", "LOGIN"};
    m_authMechanism.clear();
    for (const QByteArray& mechanism : wanted) {
        if (m_authMechanisms.contains(mechanism)) {
            m_authMechanism = mechanism;
            break;
        }
    }
    if (m_authMechanism.isEmpty()) {
        note(QStringLiteral("The server offers no login (AUTH) that can be used."));
        dropConnection(SmtpResult::AuthNotSupported);
        return;
    }
    m_phase = Phase::Auth;
    m_authStep = 0;
    const QByteArray user = m_settings.user.toUtf8();
    const QByteArray token = m_settings.bearerToken.toUtf8();
    QByteArray initial;
    if (m_authMechanism == "PLAIN")
        initial = ('\0' + user + '\0' + m_settings.password.toUtf8()).toBase64();
    else if (m_authMechanism == "XOAUTH2")
        initial = ("user=" + user +
                   "\x01"
                   "auth=Bearer " +
                   token + "\x01\x01")
                      .toBase64();
    else if (m_authMechanism == "OAUTHBEARER")
        initial = ("n,a=" + user +
                   ",\x01"
                   "host=" +
                   m_settings.host.trimmed().toUtf8() +
                   "\x01"
                   "port=" +
                   QByteArray::number(m_settings.port) +
                   "\x01"
                   "auth=Bearer " +
                   token + "\x01\x01")
                      .toBase64();
    command("AUTH " + m_authMechanism + (initial.isEmpty() ? QByteArray() : " " + initial));
}

void SmtpClient::finishConnect(int code, int replyCode, const QString& reason)
{
    m_connectPending = false;
    const bool quiet = std::exchange(m_quietConnect, false);
    if (code == SmtpResult::Ok) {
        m_phase = Phase::Ready;
        m_connected = !m_closeWanted;
    } else if (!quiet) {
        m_connected = false;
    }
    // A refusing reply is quoted in the reason; the sending plans read its text.
    const QString quoted = QStringLiteral("The server replied: ");
    setLastReply(replyCode, code != SmtpResult::Ok && reason.startsWith(quoted)
                                ? reason.mid(quoted.size())
                                : QString());
    setLastReason(code == SmtpResult::Ok ? QString() : reason);
    armTimer();
    if (code != SmtpResult::Ok) {
        // Messages asked for behind a connect that failed fail with it.
        // (behind a new connection opened for them, with its code, as they would have met it).
        for (const auto& copy : m_copies) {
            failCopy(*copy, quiet ? code : SmtpResult::NotConnected, replyCode, reason);
            copy->stage = Copy::Stage::Ended;
            copy->outstanding = 0;
        }
        finishReady();
    }
    if (!quiet)
        emit connectFinished(code);
    if (code == SmtpResult::Ok)
        schedulePump();
}

// --- messages --------------------------------------------------------------------------------

void SmtpClient::failCopy(Copy& copy, int code, int replyCode, const QString& reason,
                          const QString& replyText)
{
    if (copy.failed)
        return;
    copy.failed = true;
    copy.code = code;
    copy.replyCode = replyCode;
    copy.reason = reason;
    copy.replyText = replyText;
}

void SmtpClient::finishReady()
{
    // Answers go in the order the messages were handed over.
    while (!m_copies.empty() && m_copies.front()->stage == Copy::Stage::Ended &&
           m_copies.front()->outstanding == 0) {
        const std::unique_ptr<Copy> done = std::move(m_copies.front());
        m_copies.pop_front();
        if (done->failed && done->mailAccepted && m_phase == Phase::Ready) {
            command("RSET"); // the server keeps the sender of a message that did not go
            m_awaited.push_back({Step::Rset, nullptr});
        }
        setLastReply(done->replyCode, done->replyText);
        setLastReason(done->failed ? done->reason : QString());
        if (m_closeWanted && m_copies.empty()) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_closeWanted && m_copies.empty())
                        quit();
                },
                Qt::QueuedConnection);
        }
        emit sendFinished(done->failed ? done->code : SmtpResult::Ok);
    }
}

void SmtpClient::onCopyReply(const SmtpReply& reply)
{
    if (m_awaited.empty()) {
        if (reply.code == 421) { // the server is closing the connection
            dropConnection(SmtpResult::SocketError);
            return;
        }
        return;
    }
    const Awaited awaited = m_awaited.front();
    m_awaited.pop_front();
    if (!awaited.copy)
        return; // RSET
    Copy& copy = *awaited.copy;
    --copy.outstanding;
    const QString reason = QStringLiteral("The server replied: %1").arg(reply.text());
    const bool pipelining = offers("PIPELINING");
    switch (awaited.step) {
    case Step::Mail:
        if (reply.code / 100 == 2) {
            copy.mailAccepted = true;
            if (!pipelining)
                writeEnvelope(copy);
        } else {
            failCopy(copy, SmtpResult::SenderRefused, reply.code, reason, reply.text());
        }
        break;
    case Step::Rcpt:
        if (reply.code / 100 == 2) {
            if (!pipelining && !copy.failed)
                writeEnvelope(copy);
        } else {
            failCopy(copy, SmtpResult::RecipientRefused, reply.code, reason, reply.text());
        }
        break;
    case Step::Data:
        if (reply.code == 354) {
            if (copy.failed) {
                // A server that opened the message although no recipient took it: ended empty.
                m_out += ".\r\n";
                m_awaited.push_back({Step::End, &copy});
                ++copy.outstanding;
                copy.stage = Copy::Stage::Ended;
            } else {
                copy.stage = Copy::Stage::Body;
                copy.replyCode = reply.code;
            }
        } else {
            failCopy(copy, SmtpResult::MessageError, reply.code, reason, reply.text());
        }
        break;
    case Step::End:
        if (reply.code / 100 == 2)
            copy.replyCode = reply.code;
        else
            failCopy(copy, SmtpResult::MessageError, reply.code, reason, reply.text());
        break;
    case Step::Rset:
        break;
    }
    if (copy.failed && copy.outstanding == 0)
        copy.stage = Copy::Stage::Ended;
    if (reply.code == 421) {
        // The server closes now: this message has its answer, the others go again later.
        copy.outstanding = 0;
        copy.stage = Copy::Stage::Ended;
        finishReady();
        dropConnection(SmtpResult::SocketError);
        return;
    }
    finishReady();
}

void SmtpClient::schedulePump()
{
    if (m_pumpScheduled)
        return;
    m_pumpScheduled = true;
    // On the next turn of the loop: the engine records a message and hands over the next one
    // in answer to sendFinished, and both then go out in the same write.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_pumpScheduled = false;
            pump();
        },
        Qt::QueuedConnection);
}

void SmtpClient::pump()
{
    if (m_phase == Phase::Idle && !m_copies.empty() && !m_connectPending && !m_closeWanted &&
        m_connected) {
        // The connection was cut (a cancelled message, a server that closed): the next message
        // opens a new one with the same settings, as the run's connect did.
        m_connectPending = true;
        m_quietConnect = true;
        note(QStringLiteral("The connection was closed; a new one is opened."));
        startConnection();
        return;
    }
    if (m_phase != Phase::Ready || !m_socket)
        return;
    const bool pipelining = offers("PIPELINING");
    for (std::size_t i = 0; i < m_copies.size() && m_socket; ++i) {
        Copy& copy = *m_copies[i];
        if (copy.stage == Copy::Stage::Ended)
            continue; // the next message's envelope may follow its end at once
        if (copy.stage == Copy::Stage::Queued) {
            if ((!pipelining || !m_acrossMessages) && !m_awaited.empty())
                break;
            if (!writeEnvelope(copy))
                continue; // refused before a command went out
            break;
        }
        if (copy.stage == Copy::Stage::Envelope || !writeBody(copy))
            break;
    }
    finishReady();
    flush();
}

bool SmtpClient::writeEnvelope(Copy& copy)
{
    if (copy.stage == Copy::Stage::Queued) {
        copy.stream = std::make_unique<MimeStream>();
        if (const int code = copy.stream->open(copy.message)) {
            failCopy(copy, code, 0, QString());
            copy.stage = Copy::Stage::Ended;
            return false;
        }
        const QString sender = copy.message.envelopeSender();
        const QString recipient = copy.message.recipientAddress();
        if (!offers("SMTPUTF8") && (!localPartIsAscii(recipient) || !localPartIsAscii(sender))) {
            // 553 is what a server says of a mailbox name it does not allow.
            failCopy(copy,
                     localPartIsAscii(recipient) ? SmtpResult::SenderRefused
                                                 : SmtpResult::RecipientRefused,
                     553,
                     QStringLiteral("The address has characters beyond ASCII before the @, "
                                    "and the server does not take such addresses (SMTPUTF8)."));
            copy.stage = Copy::Stage::Ended;
            return false;
        }
        copy.stage = Copy::Stage::Envelope;
        emit Progress(0, copy.stream->size());
    }
    const bool utf8 = offers("SMTPUTF8") && !(isAscii(copy.message.envelopeSender()) &&
                                              isAscii(copy.message.recipientAddress()));
    const bool pipelining = offers("PIPELINING");
    while (copy.envelopeWritten < 3) {
        const int step = copy.envelopeWritten++;
        ++copy.outstanding;
        if (step == 0) {
            QByteArray line = "MAIL FROM:<" + pathOf(copy.message.envelopeSender(), utf8) + ">";
            if (offers("SIZE"))
                line += " SIZE=" + QByteArray::number(copy.stream->size());
            if (offers("8BITMIME"))
                line += " BODY=8BITMIME";
            if (utf8)
                line += " SMTPUTF8";
            if (offers("DSN"))
                line += " RET=HDRS";
            command(line);
            m_awaited.push_back({Step::Mail, &copy});
        } else if (step == 1) {
            QByteArray line = "RCPT TO:<" + pathOf(copy.message.recipientAddress(), utf8) + ">";
            if (offers("DSN"))
                line += " NOTIFY=FAILURE,DELAY";
            command(line);
            m_awaited.push_back({Step::Rcpt, &copy});
        } else {
            command("DATA");
            m_awaited.push_back({Step::Data, &copy});
        }
        if (!pipelining)
            break;
    }
    return true;
}

bool SmtpClient::writeBody(Copy& copy)
{
    MimeStream& stream = *copy.stream;
    QByteArray piece(ReadPiece, Qt::Uninitialized);
    while (stream.position() < stream.size()) {
        if (m_socket->bytesToWrite() + m_out.size() > WriteAhead)
            return false; // on with it when the socket has drained
        const qint64 got = stream.read(piece.data(), ReadPiece);
        if (got <= 0) {
            const int code = stream.error() ? stream.error() : SmtpResult::BodyReadError;
            note(QStringLiteral("The message could not be read; it was not sent."));
            dropConnection(code); // the server holds half a message: only a cut ends it unsent
            return false;
        }
        QByteArray stuffed;
        stuffed.reserve(got + got / 64 + 2);
        for (qint64 i = 0; i < got; ++i) {
            const char c = piece[i];
            if (copy.atLineStart && c == '.')
                stuffed += '.';
            stuffed += c;
            copy.atLineStart = c == '\n';
        }
        copy.lastTwo = (copy.lastTwo + stuffed.right(2)).right(2);
        m_out += stuffed;
        emit Progress(stream.position(), stream.size());
    }
    if (copy.held)
        return false; // its end waits until the message before it is recorded
    m_out += copy.lastTwo == "\r\n" ? QByteArray(".\r\n") : QByteArray("\r\n.\r\n");
    copy.stage = Copy::Stage::Ended;
    ++copy.outstanding;
    m_awaited.push_back({Step::End, &copy});
    return true;
}

} // namespace corvane
