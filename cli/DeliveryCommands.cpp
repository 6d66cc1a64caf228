// The send command: a broadcast entry sent as the broadcast status window sends it.
#include "cli/CliCommand.h"
#include "datastore/Connections_DB.h"
#include "delivery/PlanRules.h"
#include "delivery/SendEngine.h"
#include "delivery/SmtpLogLines.h"
#include "delivery/SmtpSession.h"

#include <QEventLoop>

namespace corvane::cli {
namespace {

int send(Context& context)
{
    Arguments args(context.words, {QStringLiteral("lease")},
                   {QStringLiteral("again"), QStringLiteral("no-wait")});
    const bool noWait = args.has(QStringLiteral("no-wait"));
    const EntryKey key{args.required(0, QStringLiteral("GROUP")),
                       args.required(1, QStringLiteral("LIST")),
                       args.required(2, QStringLiteral("MESSAGE"))};
    if (args.positional().size() > 3)
        throw UsageError{QStringLiteral("too many arguments")};
    const long long lease = args.number(QStringLiteral("lease"), 60);
    if (lease < 1 || lease > 86400)
        throw UsageError{QStringLiteral("--lease takes seconds from 1 to 86400")};
    Connections_DB::OpenDatabase();

    SendEngine engine(key,
                      args.has(QStringLiteral("again")) ? SendMode::FromFirst : SendMode::Continue,
                      &SmtpSession::makeTransport);
    engine.setLeaseSeconds(int(lease));
    QString failure;
    bool completed = false;
    QString waiting; // when the account's plan holds the run back: until when
    // A wait of the plan: said on standard error, or with --no-wait the run ends there, so that
    // a scheduler can call again (the stop is queued: the engine is still deciding).
    QObject::connect(&engine, &SendEngine::planWaiting,
                     [&](const QString&, const QDateTime& until) {
                         waiting = PlanRules::stampText(engine.plan(), until);
                         if (noWait) {
                             QMetaObject::invokeMethod(
                                 &engine, [&engine] { engine.stop(); }, Qt::QueuedConnection);
                             return;
                         }
                         context.err << "waiting: " << waiting << '\n';
                         context.err.flush();
                     });
    // A log line may carry CR LF where its parts join; it is printed as one line, as the
    // window shows it.
    QObject::connect(&engine, &SendEngine::logLine, [&context](const QString& line) {
        context.out << SmtpLogLines::oneLine(line) << '\n';
    });
    // Flushed once a member is done (sent and recorded): a reader that is slow to take the
    // output holds the sender up between members, not between a send and its record.
    QObject::connect(&engine, &SendEngine::countsChanged, [&context] { context.out.flush(); });
    QObject::connect(&engine, &SendEngine::waitingForDatabase, [&context] { context.out.flush(); });
    QObject::connect(&engine, &SendEngine::completed, [&completed] { completed = true; });
    QObject::connect(&engine, &SendEngine::errorRaised,
                     [&failure](const QString& text) { failure = text; });
    QObject::connect(&engine, &SendEngine::unsupportedFile,
                     [&failure] { failure = QStringLiteral("Unsupported file format."); });
    if (context.progressToTerminal) {
        QObject::connect(&engine, &SendEngine::countsChanged,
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
    if (noWait && engine.state() == SendState::Stopped && !waiting.isEmpty()) {
        context.out << "waiting: " << waiting << '\n';
        context.out.flush();
        return 0;
    }
    context.out.flush();
    if (completed && engine.state() == SendState::Completed)
        return 0;
    context.err << (failure.isEmpty()
                        ? QStringLiteral("The broadcast stopped at a send that failed; sending "
                                         "again continues with that member.")
                        : failure)
                << '\n';
    return 1;
}

const Registration
    sendCommand(QStringLiteral("send"),
                QStringLiteral("send GROUP LIST MESSAGE [--again] [--no-wait] [--lease SECONDS]"),
                send);

} // namespace
} // namespace corvane::cli
