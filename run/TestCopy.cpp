/*
 * Sends a single merged copy of a broadcast entry to a chosen address. The address is checked
 * first, then the entry, its message file and one member's values are loaded, and the copy is
 * composed before a connection is opened, so an error in those steps ends the call without
 * contacting the server. Failures up to and including the send are thrown as Error; once the
 * server has accepted the copy, an Error while counting it is only logged.
 */
#include "run/TestCopy.h"

#include "broadcast/PlanLedger.h"
#include "broadcast/SendingPlan.h"
#include "compose/CopyComposer.h"
#include "compose/MergedCopies.h"
#include "compose/MessageMerge.h"
#include "core/Error.h"
#include "core/TextEncoding.h"
#include "reports/BroadcastEvents.h"
#include "run/EntrySending.h"
#include "run/RecipientCheck.h"
#include "run/SampleMembers.h"
#include "transport/AccountServer.h"
#include "transport/SmtpResult.h"
#include "transport/SmtpSession.h"

#include <QFile>

namespace corvane::TestCopy {
namespace {

constexpr int SendFailed = 8; // as a refused recipient

MemberFields memberFor(const Request& request)
{
    // A member of only blanks counts as none given, so the list's first member is used; the error
    // text below repeats the same test to name the right cause.
    const std::optional<MemberFields> member =
        request.member.trimmed().isEmpty()
            ? SampleMembers::first(request.entry.list)
            : SampleMembers::withAddress(request.entry.list, request.member);
    if (!member)
        throw Error(ErrorCode::InvalidArgument,
                    request.member.trimmed().isEmpty()
                        ? QStringLiteral("The list %1 has no members.").arg(request.entry.list)
                        : QStringLiteral("The list %1 has no member %2.")
                              .arg(request.entry.list, request.member));
    return *member;
}

QString messageText(const BroadcastEntry& entry)
{
    // Checked before opening, so an unsupported type gives InvalidArgument even when the file is
    // also missing.
    if (!MessageMerge::isSupportedFile(entry.filename))
        throw Error(ErrorCode::InvalidArgument, QStringLiteral("Unsupported file format."));
    QFile file(entry.filename);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(ErrorCode::FileNotFound,
                    QStringLiteral("The message file %1 cannot be read: %2")
                        .arg(entry.filename, file.errorString()));
    return TextEncoding::decodeFileText(file.readAll());
}

} // namespace

void send(const Request& request, const std::function<void(const QString&)>& log)
{
    const QString to = request.to.trimmed();
    if (!RecipientCheck::isSendable(to))
        throw Error(ErrorCode::InvalidArgument,
                    QStringLiteral("%1 is not an address a copy can go to.").arg(request.to));
    const EntrySending sending = EntrySending::load(request.entry);
    const QString text = messageText(sending.entry);
    MemberFields member = memberFor(request);
    const QString memberAddress = member.emailAdd();
    // The member's own address must be read before this replaces it, since the closing log line
    // names both.
    member.set(0, to);

    CopyComposer composer(sending.entry, sending.account);
    composer.checkBeforeRun(text);
    CopyComposer::Copy copy = composer.copyFor(member);
    MergedCopy body(MessageMerge::isTextMessage(sending.entry.filename));
    body.write(copy.body);
    // The message refers to the body by its path, so body stays in scope until the send is over.
    copy.message.setBodyFile(body.path(), copy.message.bodyFormat());

    SmtpSession session;
    // Connected before connectTo so that the connection dialogue reaches log too; capturing log by
    // reference holds because session ends with this call.
    QObject::connect(&session, &SmtpSession::ConnectLog, &session,
                     [&log](const QString& line, int) { log(line); });
    const int connected = session.connectTo(AccountServer::settingsFor(sending.account));
    if (connected != SmtpResult::Ok) {
        const QString line =
            SmtpResult::connectLogLine(connected, session.lastReason())
                .value_or(
                    QStringLiteral("The server could not be reached (result %1).").arg(connected));
        throw Error(connected, line);
    }
    const int sent = session.send(copy.message);
    // Closed before the result is examined, so a refused copy does not skip it.
    session.closeConnection();
    if (sent != SmtpResult::Ok)
        throw Error(
            sent == 0 ? SendFailed : sent,
            SmtpResult::sendLogLine(sent, session.lastReason())
                .value_or(QStringLiteral("The server did not take the test copy (result %1).")
                              .arg(sent)));
    log(QStringLiteral("Test copy for %1 sent to %2.").arg(memberAddress, to));
    // The provider counts the test copy against the account like any other.
    try {
        // The copy has already gone out, so throwing from here would report a delivered copy as
        // failed.
        if (SendingPlans::read(sending.account.name).hasLimits())
            PlanLedger().record(sending.account.name, BroadcastEvents::domainOf(to),
                                QDateTime::currentDateTimeUtc());
    } catch (const Error& error) {
        log(QStringLiteral("The test copy could not be counted for the account's sending plan: "
                           "%1")
                .arg(error.description()));
    }
}

} // namespace corvane::TestCopy
