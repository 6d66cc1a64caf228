// corvane-cli: the program's services without windows, for scripts and schedulers.
#include "cli/CliCommand.h"
#include "core/ControlEscape.h"
#include "core/Error.h"
#include "core/TextEncoding.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

using namespace corvane;

namespace {

// The arguments as the system gave them. Qt reads every argument as UTF-8 and turns other
// bytes into U+FFFD, so two different names would become one and a file named in another
// encoding could not be found. UTF-8 is taken as it is; other bytes name the file or folder
// that exists under exactly those bytes, reached through a descriptor held open for the run
// (Qt's file names are UTF-8); failing that they are text in the Windows-1252 encoding, which
// keeps different bytes different.
QStringList systemArguments(int argc, char** argv)
{
    QStringList words;
    for (int i = 1; i < argc; ++i) {
        const std::string_view bytes(argv[i]);
        Utf8Validator utf8;
        if (utf8.feed(bytes) && utf8.finish()) {
            words << QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
            continue;
        }
        const int descriptor = ::open(argv[i], O_PATH | O_CLOEXEC);
        if (descriptor >= 0) {
            words << QStringLiteral("/proc/self/fd/%1").arg(descriptor);
            continue;
        }
        std::string text;
        TextEncoding::appendWindows1252AsUtf8(bytes, text);
        words << QString::fromStdString(text);
    }
    return words;
}

} // namespace

int main(int argc, char** argv)
{
    // Commands need no GLib main loop; Qt's own is lighter on each hand-over between the
    // sender's threads.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList words = systemArguments(argc, argv);

    // The global options, in any order before the command.
    while (words.size() >= 2) {
        if (words[0] == QLatin1String("--home")) {
            qputenv("CORVANE_HOME", QFile::encodeName(QDir(words[1]).absolutePath()));
        } else if (words[0] == QLatin1String("--database")) {
            // The same variable the desktop program reads; processes started from here inherit it.
            qputenv("CORVANE_DATABASE", words[1].toUtf8());
        } else {
            break;
        }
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
        // The description may quote a server or a file: one line, nothing for the terminal. A
        // sign-in that must be done again is no error of the program: its own words only.
        err << escapeControls((error.number() == ErrorCode::SignInExpired ? error.description()
                                                                          : error.fullText())
                                  .replace(QStringLiteral("\r\n"), QStringLiteral(" ")))
            << '\n';
        return 1;
    } catch (const std::exception& error) {
        out.flush();
        err << error.what() << '\n';
        return 1;
    }
}
