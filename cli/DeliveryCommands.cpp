// The send command: a broadcast entry sent as the broadcast status window sends it.
#include "cli/CliCommand.h"
#include "datastore/Connections_DB.h"
#include "run/SendEngine.h"
#include "transport/SmtpLogLines.h"
#include "transport/SmtpSession.h"

#include <QEventLoop>

namespace corvane::cli {
namespace {

int send(Context& context)
{
    Arguments args(context.words, {QStringLiteral("lease")}, {QStringLiteral("again")});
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
    // A log line may carry CR LF where its parts join; it is printed as one line, as the
    // window shows it.
    QObject::connect(&engine, &SendEngine::logLine, &engine, [&context](const QString& line) {
        context.out << SmtpLogLines::oneLine(line) << '\n';
    });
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
                QStringLiteral("send GROUP LIST MESSAGE [--again] [--lease SECONDS]"), send);

} // namespace
} // namespace corvane::cli
