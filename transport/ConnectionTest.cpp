/*
 * Connects once with the given settings, listens to the session's log meanwhile, and splits the
 * single result code into three judged steps: connection, TLS and login. Dialogue collects what
 * the lines show, judgeTls weighs it together with the code, and a step that fails early leaves
 * the later ones skipped. The version for an account takes its settings from AccountServer and may
 * run the test a second time with a new token. statusWord, line and summary turn a finished report
 * into text.
 */
#include "transport/ConnectionTest.h"

#include "core/ControlEscape.h"
#include "transport/AccountServer.h"
#include "transport/PasswordRefusal.h"
#include "transport/SmtpResult.h"
#include "transport/SmtpSecurity.h"
#include "transport/SmtpSession.h"

#include <QRegularExpression>
#include <QStringList>

namespace corvane::ConnectionTest {
namespace {

using Tls = SmtpSecurity::Tls;

// What the dialogue with the server showed, read from the session's log lines ("> " sent,
// "< " received, "* " the session's own notes): libcurl does the whole opening in one step,
// so the lines tell how far it got.
struct Dialogue
{
    // Set by the first server line; run and judgeTls use it to tell a silent server from one that
    // answered.
    bool replied = false;
    bool startTlsSent = false;
    bool startTlsAccepted = false;
    QString lastCommand;
    QString lastReply;
    QString lastNote;
    std::optional<QString> passwordsRefused; // the provider takes no password logins

    void observe(const QString& line)
    {
        // Without the two-character prefix a reply starts with its code and a command with its
        // verb.
        const QString text = line.mid(2).trimmed();
        if (line.startsWith(QLatin1String("< "))) {
            replied = true;
            // messageFor gets the line with its prefix. A later line that is no such refusal
            // leaves the message already kept as it is.
            if (const auto refusal = PasswordRefusal::messageFor(line))
                passwordsRefused = refusal;
            lastReply = text;
            // Only a 220 that follows STARTTLS counts, because the greeting is a 220 as well:
            // after "> STARTTLS" the line "< 220 Ready" sets the flag, the opening "< 220 host"
            // does not.
            if (lastCommand == QLatin1String("STARTTLS") && text.startsWith(QLatin1String("220")))
                startTlsAccepted = true;
        } else if (line.startsWith(QLatin1String("> "))) {
            lastCommand = text.section(QLatin1Char(' '), 0, 0).toUpper();
            if (lastCommand == QLatin1String("STARTTLS"))
                startTlsSent = true;
        } else if (line.startsWith(QLatin1String("* "))) {
            lastNote = text;
        }
    }

    // The server's last answer when it was a refusal.
    QString refusal() const
    {
        // A last reply such as "535 ..." is a refusal and is returned whole; after "250 ..." the
        // result is empty.
        static const QRegularExpression failure(QStringLiteral("^[45][0-9][0-9]"));
        return failure.match(lastReply).hasMatch() ? lastReply : QString();
    }
};

bool isUnreachable(int code)
{
    return code == SmtpResult::NoServer || SmtpResult::isUnreachable(code);
}

// The session's text for a failed connect, with what the server or libcurl said about it.
QString failure(int code, const QString& said)
{
    // A code without a log line of its own gets the general text with its number, and line breaks
    // become spaces to keep the detail on one line. The server's words are appended after the last
    // arg, so a % in them is not taken for a placeholder.
    QString text = SmtpResult::connectLogLine(code)
                       .value_or(QStringLiteral("%1 The connection failed.").arg(code))
                       .replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    if (!said.isEmpty())
        text += QStringLiteral(" (") + said + QLatin1Char(')');
    return text;
}

void skip(Step& step, const QString& why)
{
    step.status = Status::Skipped;
    step.detail = why;
}

void fail(Step& step, const QString& why)
{
    step.status = Status::Failed;
    step.detail = why;
}

void pass(Step& step, const QString& what)
{
    step.status = Status::Ok;
    step.detail = what;
}

// The TLS step; false when it failed.
bool judgeTls(Step& tls, Tls mode, int code, const Dialogue& d)
{
    const QString notTaken =
        d.startTlsSent && !d.startTlsAccepted
            ? QStringLiteral("The server refused STARTTLS: %1").arg(d.lastReply)
            : QString();
    // This has to come before the switch: a 220 alone sets startTlsAccepted, so a conversation
    // that broke after it would otherwise be reported as a verified STARTTLS.
    if (code == SmtpResult::ConversationError) {
        fail(tls, notTaken.isEmpty() ? failure(code, d.lastNote) : notTaken);
        return false;
    }
    switch (mode) {
    case Tls::Off:
        skip(tls, QStringLiteral("Not used: the account's security is none (a server on this "
                                 "computer)."));
        return true;
    case Tls::Implicit:
        // In this mode a reply can only arrive through a finished handshake, so silence counts as
        // a failed one. An Ok code is swapped for ConversationError so that the text describes a
        // failure.
        if (!d.replied) {
            fail(tls, failure(code == SmtpResult::Ok ? SmtpResult::ConversationError : code,
                              d.lastNote));
            return false;
        }
        pass(tls, QStringLiteral("TLS from the first byte; the certificate was verified."));
        return true;
    case Tls::Required:
    case Tls::IfOffered:
        if (d.startTlsAccepted) {
            pass(tls, QStringLiteral("STARTTLS; the certificate was verified."));
            return true;
        }
        if (!notTaken.isEmpty()) {
            fail(tls, notTaken);
            return false;
        }
        // STARTTLS was not sent at all when control gets here. Required ends the test, while
        // IfOffered reports the step as skipped and returns true, so that the login is still
        // judged.
        if (mode == Tls::Required) {
            fail(tls, QStringLiteral("The server does not offer STARTTLS; nothing is sent over "
                                     "an unencrypted connection."));
            return false;
        }
        skip(tls, QStringLiteral("The server does not offer STARTTLS: the connection is not "
                                 "encrypted."));
        return true;
    }
    return true;
}

} // namespace

bool Report::passed() const
{
    for (const Step& step : steps) {
        // A skipped step does not count against the report: ok, skip, skip passes.
        if (step.status == Status::Failed)
            return false;
    }
    return true;
}

Report run(const SmtpServerSettings& settings, const std::function<void(const QString&)>& log)
{
    Dialogue dialogue;
    SmtpSession session;
    const QMetaObject::Connection watching = QObject::connect(
        &session, &SmtpSession::ConnectLog, &session, [&](const QString& line, int) {
            dialogue.observe(line);
            if (log)
                log(line);
        });
    const int code = session.connectTo(settings);
    // Disconnected before the session closes, so that nothing logged during the goodbye can
    // replace the last reply and note, which the judging below still needs.
    QObject::disconnect(watching);
    session.closeConnection();

    Step connect{QStringLiteral("connect"), Status::Skipped, QString()};
    Step tls{QStringLiteral("tls"), Status::Skipped, QString()};
    Step login{QStringLiteral("login"), Status::Skipped, QString()};
    const Tls mode = SmtpSecurity::tlsFor(settings);
    const QString where =
        QStringLiteral("%1 port %2").arg(settings.host.trimmed()).arg(settings.port);
    const QString notTried = QStringLiteral("Not tried.");
    // With TLS from the first byte the server says nothing before the handshake.
    const bool reached = !isUnreachable(code) &&
                         (code == SmtpResult::Ok || dialogue.replied || mode == Tls::Implicit);
    // Example: a code that is not an unreachable one, with no reply seen, counts as reached under
    // implicit TLS, and judgeTls then puts the failure on the TLS step. In the other modes the
    // same case is a failed connection.
    if (!reached) {
        fail(connect,
             failure(code, dialogue.lastNote.isEmpty() ? dialogue.refusal() : dialogue.lastNote));
        skip(tls, notTried);
        skip(login, notTried);
        return {{connect, tls, login}};
    }
    pass(connect, QStringLiteral("Connected to %1.").arg(where));
    if (!judgeTls(tls, mode, code, dialogue)) {
        skip(login, notTried);
        return {{connect, tls, login}};
    }
    if (code == SmtpResult::Ok) {
        if (settings.authenticate && !settings.bearerToken.isEmpty())
            pass(login,
                 QStringLiteral("Logged in as %1 with the sign-in's token.").arg(settings.user));
        else if (settings.authenticate)
            pass(login, QStringLiteral("Logged in as %1.").arg(settings.user));
        else
            skip(login, QStringLiteral("The account has no login."));
        return {{connect, tls, login}};
    }
    // The server's refusal goes before the session's note here, the other way round from the
    // failed connection above.
    const QString said = dialogue.refusal().isEmpty() ? dialogue.lastNote : dialogue.refusal();
    // The message about password logins fits only when a password was used; a refused token gets
    // the general failure text.
    if (settings.authenticate && settings.bearerToken.isEmpty() && dialogue.passwordsRefused) {
        fail(login, *dialogue.passwordsRefused);
    } else if (settings.authenticate) {
        fail(login, failure(code, said));
    } else {
        // Without a login the only step left is the greeting and EHLO the server refused.
        fail(connect, failure(code, said));
        skip(login, QStringLiteral("The account has no login."));
    }
    return {{connect, tls, login}};
}

Report run(const DeliveryAccount& account, const std::function<void(const QString&)>& log)
{
    SmtpServerSettings settings = AccountServer::settingsFor(account);
    Report report = run(settings, log);
    // A token the server refused is renewed once, as a broadcast does.
    if (!settings.bearerToken.isEmpty() && report.steps.last().status == Status::Failed) {
        // The last step is the login, since run returns the three steps in a fixed order. A failed
        // connection or TLS step leaves it skipped and so renews no token. The second report
        // replaces the first, but log receives both dialogues.
        settings = AccountServer::afterRefusedToken(account, settings);
        report = run(settings, log);
    }
    return report;
}

QString statusWord(Status status)
{
    switch (status) {
    case Status::Ok:
        return QStringLiteral("ok");
    case Status::Failed:
        return QStringLiteral("fail");
    case Status::Skipped:
        break;
    }
    return QStringLiteral("skip");
}

QString line(const Step& step)
{
    // With control characters escaped, a TAB or line break in the server's words cannot pass for a
    // separator, and each step stays one line of three fields.
    return statusWord(step.status) + QLatin1Char('\t') + step.name + QLatin1Char('\t') +
           escapeControls(step.detail); // it quotes the server
}

QString summary(const Report& report)
{
    QStringList lines;
    for (const Step& step : report.steps) {
        // A name other than "connect" and "tls" is shown as Login, so a further kind of step would
        // need its own case here.
        const QString what = step.name == QLatin1String("connect") ? QStringLiteral("Connection")
                             : step.name == QLatin1String("tls")   ? QStringLiteral("TLS")
                                                                   : QStringLiteral("Login");
        const QString outcome = step.status == Status::Ok       ? QStringLiteral("worked")
                                : step.status == Status::Failed ? QStringLiteral("FAILED")
                                                                : QStringLiteral("skipped");
        // The arg call with three values fills the places in one pass, so a "%1" inside the quoted
        // server text stays as it is.
        lines << QStringLiteral("%1: %2. %3").arg(what, outcome, step.detail);
    }
    lines << (report.passed() ? QStringLiteral("Nothing was sent.")
                              : QStringLiteral("Nothing was sent. Correct the settings and test "
                                               "again."));
    return lines.join(QLatin1Char('\n'));
}

} // namespace corvane::ConnectionTest
