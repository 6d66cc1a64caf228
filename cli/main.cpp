// corvane-cli: the program's services without windows, for scripts and schedulers.
#include "cli/CliCommand.h"
#include "core/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

using namespace corvane;

int main(int argc, char** argv)
{
    // Commands need no GLib main loop; Qt's own is lighter on each hand-over between the
    // sender's threads.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList words = app.arguments().mid(1);

    if (words.size() >= 2 && words[0] == QLatin1String("--home")) {
        qputenv("CORVANE_HOME", QFile::encodeName(QDir(words[1]).absolutePath()));
        words = words.mid(2);
    }
    if (words.isEmpty()) {
        err << cli::usageText();
        return 2;
    }
    const cli::Handler* handler = cli::findCommand(words[0]);
    if (!handler) {
        err << "unknown command: " << words[0] << '\n' << cli::usageText();
        return 2;
    }
    cli::Context context{words.mid(1), out, err, isatty(fileno(stderr)) != 0};
    try {
        const int status = (*handler)(context);
        out.flush();
        return status;
    } catch (const cli::UsageError& usage) {
        out.flush();
        err << usage.message << '\n' << cli::usageText();
        return 2;
    } catch (const Error& error) {
        out.flush();
        err << error.fullText() << '\n';
        return 1;
    } catch (const std::exception& error) {
        out.flush();
        err << error.what() << '\n';
        return 1;
    }
}
