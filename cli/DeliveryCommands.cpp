// The send command: a broadcast entry sent as the broadcast status window sends it; and the
// scheduled starts of entries, sent by run-due.
#include "broadcast/EntrySchedule.h"
#include "broadcast/PlanRules.h"
#include "cli/CliCommand.h"
#include "core/Error.h"
#include "datastore/Connections_DB.h"
#include "run/SendEngine.h"
#include "transport/SmtpLogLines.h"
#include "transport/SmtpSession.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSysInfo>
#include <QTimeZone>
#include <QUuid>

namespace corvane::cli {
namespace {

// What sendEntry did.
struct SendOutcome
{
    int status = 0;      // as the command's exit status
    QDateTime waitUntil; // --no-wait: the run ended where its plan held it back until then
};

// Sends the entry as the broadcast status window does: the delivery log on standard output
// (when printLog), then "sent:" and "skipped:", and with noWait "waiting:" where the plan held
// the run back.
SendOutcome sendEntry(Context& context, const EntryKey& key, SendMode mode, int lease, bool noWait,
                      bool printLog)
{
    SendEngine engine(key, mode, &SmtpSession::makeTransport);
    engine.setLeaseSeconds(lease);
    QString failure;
    bool completed = false;
    QDateTime waitUntil; // when the account's plan holds the run back: until when
    // A wait of the plan: said on standard error, or with --no-wait the run ends there, so that
    // a scheduler can call again (the stop is queued: the engine is still deciding).
    QObject::connect(
        &engine, &SendEngine::planWaiting, &engine, [&](const QString&, const QDateTime& until) {
            waitUntil = until;
            if (noWait) {
                QMetaObject::invokeMethod(
                    &engine, [&engine] { engine.stop(); }, Qt::QueuedConnection);
                return;
            }
            context.err << "waiting: " << PlanRules::stampText(engine.plan(), until) << '\n';
            context.err.flush();
        });
    // A log line may carry CR LF where its parts join; it is printed as one line, as the
    // window shows it.
    if (printLog) {
        QObject::connect(&engine, &SendEngine::logLine, &engine, [&context](const QString& line) {
            context.out << SmtpLogLines::oneLine(line) << '\n';
        });
    }
    // Flushed once a member is done (sent and recorded): a reader that is slow to take the
    // output holds the sender up between members, not between a send and its record.
    QObject::connect(&engine, &SendEngine::countsChanged, &engine,
                     [&context] { context.out.flush(); });
    QObject::connect(&engine, &SendEngine::waitingForDatabase, &engine,
                     [&context] { context.out.flush(); });
    QObject::connect(&engine, &SendEngine::completed, &engine, [&completed] { completed = true; });
    QObject::connect(&engine, &SendEngine::errorRaised, &engine,
                     [&failure](const QString& text) { failure = text; });
    QObject::connect(&engine, &SendEngine::unsupportedFile, &engine,
                     [&failure] { failure = QStringLiteral("Unsupported file format."); });
    if (context.progressToTerminal) {
        QObject::connect(&engine, &SendEngine::countsChanged, &engine,
                         [&context](long long done, long long total) {
                             context.err << "\r" << done << " / " << total;
                             context.err.flush();
                         });
    }
    engine.load();

    // The program's one event loop runs until the engine is at rest again.
    QEventLoop loop;
    QObject::connect(&engine, &SendEngine::stateChanged, &loop, [&engine, &loop] {
        if (engine.canStart())
            loop.quit();
    });
    engine.start();
    if (engine.isRunning())
        loop.exec();
    if (context.progressToTerminal)
        context.err << '\n';
    context.out << "sent: " << engine.sentThisSession() << '\n';
    context.out << "skipped: " << engine.skippedThisSession() << '\n';
    SendOutcome outcome;
    if (noWait && engine.state() == SendState::Stopped && waitUntil.isValid()) {
        context.out << "waiting: " << PlanRules::stampText(engine.plan(), waitUntil) << '\n';
        context.out.flush();
        outcome.waitUntil = waitUntil;
        return outcome;
    }
    context.out.flush();
    if (completed && engine.state() == SendState::Completed)
        return outcome;
    context.err << (failure.isEmpty()
                        ? QStringLiteral("The broadcast stopped at a send that failed; sending "
                                         "again continues with that member.")
                        : failure)
                << '\n';
    outcome.status = 1;
    return outcome;
}

int send(Context& context)
{
    Arguments args(context.words, {QStringLiteral("lease")},
                   {QStringLiteral("again"), QStringLiteral("no-wait")});
    const EntryKey key{args.required(0, QStringLiteral("GROUP")),
                       args.required(1, QStringLiteral("LIST")),
                       args.required(2, QStringLiteral("MESSAGE"))};
    if (args.positional().size() > 3)
        throw UsageError{QStringLiteral("too many arguments")};
    const long long lease = args.number(QStringLiteral("lease"), 60);
    if (lease < 1 || lease > 86400)
        throw UsageError{QStringLiteral("--lease takes seconds from 1 to 86400")};
    Connections_DB::OpenDatabase();
    return sendEntry(context, key,
                     args.has(QStringLiteral("again")) ? SendMode::FromFirst : SendMode::Continue,
                     int(lease), args.has(QStringLiteral("no-wait")), true)
        .status;
}

// How long a claimed entry is this program's before another may take it up (the program died).
constexpr int ClaimMinutes = 30;
// A scheduled run that failed is tried again by a later run-due, not before this.
constexpr int RetryFailedMinutes = 60;

int runDue(Context& context)
{
    const Arguments args(context.words, {}, {});
    if (!args.positional().isEmpty())
        throw UsageError{QStringLiteral("run-due takes no arguments")};
    Connections_DB::OpenDatabase();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString owner = QStringLiteral("%1:%2:%3")
                              .arg(QSysInfo::machineHostName())
                              .arg(QCoreApplication::applicationPid())
                              .arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    int status = 0;
    for (const EntryKey& key :
         EntrySchedule::claimDue(now, owner, now.addSecs(ClaimMinutes * 60))) {
        context.out << key.group << '\t' << key.list << '\t' << key.message << '\n';
        SendOutcome outcome;
        try {
            outcome = sendEntry(context, key, SendMode::Continue, 60, true, false);
        } catch (const Error& error) {
            context.err << error.fullText() << '\n';
            outcome.status = 1;
        }
        if (outcome.status != 0) {
            status = 1;
            EntrySchedule::releaseUntil(
                key, QDateTime::currentDateTimeUtc().addSecs(RetryFailedMinutes * 60));
        } else if (outcome.waitUntil.isValid()) {
            // The next run-due after that moment goes on with it.
            EntrySchedule::releaseUntil(key, outcome.waitUntil);
        } else {
            EntrySchedule::markDone(key);
        }
    }
    return status;
}

int schedule(Context& context)
{
    const Arguments args(context.words, {QStringLiteral("at"), QStringLiteral("zone")},
                         {QStringLiteral("cancel")});
    const EntryKey key{args.required(0, QStringLiteral("GROUP")),
                       args.required(1, QStringLiteral("LIST")),
                       args.required(2, QStringLiteral("MESSAGE"))};
    if (args.positional().size() > 3)
        throw UsageError{QStringLiteral("too many arguments")};
    if (args.has(QStringLiteral("cancel"))) {
        if (args.has(QStringLiteral("at")) || args.has(QStringLiteral("zone")))
            throw UsageError{QStringLiteral("--cancel goes alone")};
        if (!EntrySchedule::cancel(key)) {
            context.err << QStringLiteral("The broadcast entry %1 / %2 / %3 is not scheduled.")
                               .arg(key.group, key.list, key.message)
                        << '\n';
            return 1;
        }
        return 0;
    }
    if (!args.has(QStringLiteral("at")))
        throw UsageError{QStringLiteral("--at or --cancel is required")};
    const QString zone = args.value(QStringLiteral("zone"));
    if (!zone.isEmpty() && !QTimeZone(zone.toUtf8()).isValid()) {
        context.err << QStringLiteral("The time zone '%1' is not known.").arg(zone) << '\n';
        return 1;
    }
    QDateTime at;
    if (!EntrySchedule::parseTime(args.value(QStringLiteral("at")), zone, at))
        throw UsageError{QStringLiteral("--at takes a time of the zone, as \"2027-02-01 09:00\"")};
    EntrySchedule::schedule(key, at, zone);
    return 0;
}

int schedules(Context& context)
{
    const Arguments args(context.words, {}, {});
    if (!args.positional().isEmpty())
        throw UsageError{QStringLiteral("schedules takes no arguments")};
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const ScheduledStart& start : EntrySchedule::all()) {
        context.out << start.entry.group << '\t' << start.entry.list << '\t' << start.entry.message
                    << '\t' << EntrySchedule::timeText(start) << '\t'
                    << EntrySchedule::stateWord(EntrySchedule::stateOf(start, now)) << '\n';
    }
    return 0;
}

const Registration
    sendCommand(QStringLiteral("send"),
                QStringLiteral("send GROUP LIST MESSAGE [--again] [--no-wait] [--lease SECONDS]"),
                send);
const Registration runDueCommand(QStringLiteral("run-due"), QStringLiteral("run-due"), runDue);
const Registration scheduleCommand(
    QStringLiteral("schedule"),
    QStringLiteral("schedule GROUP LIST MESSAGE --at \"YYYY-MM-DD HH:MM\" [--zone IANA_ZONE] | "
                   "schedule GROUP LIST MESSAGE --cancel"),
    schedule);
const Registration schedulesCommand(QStringLiteral("schedules"), QStringLiteral("schedules"),
                                    schedules);

} // namespace
} // namespace corvane::cli
