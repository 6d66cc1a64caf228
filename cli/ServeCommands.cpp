// The web endpoint for recipients: one-click unsubscribe links answered until SIGTERM.
#include "cli/CliCommand.h"
#include "cli/ServeLog.h"
#include "core/Error.h"
#include "datastore/Connections_DB.h"
#include "web/WebEndpointServer.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace corvane::cli {
namespace {

int stopWriter = -1; // the self-pipe's end the signal handler writes to

void onStopSignal(int)
{
    const char byte = 's';
    [[maybe_unused]] const ssize_t written = ::write(stopWriter, &byte, 1);
}

// SIGTERM and SIGINT end the run: the handler only writes to a pipe that the server's loop
// watches, so the server stops between requests and closes what it holds.
class StopSignals
{
public:
    StopSignals()
    {
        if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
            throw Error(ErrorCode::InvalidArgument, QStringLiteral("Cannot wait for signals."));
        stopWriter = m_pipe[1];
        struct sigaction action = {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        for (const int signal : {SIGTERM, SIGINT})
            ::sigaction(signal, &action, nullptr);
    }
    ~StopSignals()
    {
        for (const int signal : {SIGTERM, SIGINT})
            ::signal(signal, SIG_DFL);
        stopWriter = -1;
        ::close(m_pipe[0]);
        ::close(m_pipe[1]);
    }
    int descriptor() const { return m_pipe[0]; }

private:
    int m_pipe[2] = {-1, -1};
};

int serve(Context& context)
{
    const Arguments args(context.words,
                         {QStringLiteral("listen"), QStringLiteral("max-per-client")}, {});
    const QString listen = args.value(QStringLiteral("listen"));
    if (listen.isEmpty() || !args.positional().isEmpty())
        throw UsageError{QStringLiteral("serve needs --listen ADDRESS:PORT")};
    WebEndpointLimits limits;
    const long long perClient =
        args.number(QStringLiteral("max-per-client"), WebEndpointLimits::DefaultPerClient);
    if (perClient < 1 || perClient > WebEndpointLimits::MaxConnections)
        throw UsageError{QStringLiteral("--max-per-client takes 1 to %1")
                             .arg(WebEndpointLimits::MaxConnections)};
    limits.perClient = unsigned(perClient);
    Connections_DB::OpenDatabase();
    const StopSignals stop;
    // A log reader that went away must not end the server (see ServeLog).
    ::signal(SIGPIPE, SIG_IGN);
    ServeLog log;
    WebEndpointServer server(
        listen, [&log](const QString& line) { log.write(line); }, limits);
    context.out << "Listening on " << server.url() << '\n';
    context.out.flush();
    server.run(stop.descriptor());
    context.out << "Stopped.\n";
    return 0;
}

const Registration serveCommand(QStringLiteral("serve"),
                                QStringLiteral("serve --listen ADDRESS:PORT [--max-per-client N]"),
                                serve);

} // namespace
} // namespace corvane::cli
