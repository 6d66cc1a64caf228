// account-signin, account-signout: the OAuth 2.0 sign-in of a delivery account, headless.
#include "broadcast/AccountService.h"
#include "broadcast/ReturnsMailbox.h"
#include "cli/CliCommand.h"
#include "core/Error.h"
#include "signin/BrowserSignIn.h"
#include "signin/DeviceSignIn.h"
#include "signin/OAuthGrantStore.h"
#include "signin/SignInTokens.h"

#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

namespace corvane::cli {
namespace {

// How long the browser sign-in waits for the user before it gives up.
constexpr int BrowserLimitMs = 10 * 60 * 1000;

// The account and its sign-in of the purpose; the program's message when there is none.
struct Target
{
    DeliveryAccount account;
    SignInPurpose purpose = SignInPurpose::Sending;
};

// Finds what both commands work on: the named account, the purpose chosen by --imap, and proof
// that a grant is set up for that pair. On nullopt the commands just return 1 and add no message
// of their own.
std::optional<Target> targetOf(Context& context, const Arguments& args)
{
    const std::optional<DeliveryAccount> account = namedAccount(context, args);
    if (!account)
        return std::nullopt;
    Target target{*account, args.has(QStringLiteral("imap")) ? SignInPurpose::Returns
                                                             : SignInPurpose::Sending};
    // The returns mailbox logs in under its own user name.
    if (target.purpose == SignInPurpose::Returns) {
        // Only the copy in target gets the mailbox's user. The account's name stays as it is,
        // because the grant is looked up by name and purpose. Without mailbox settings the
        // account's own user name remains.
        if (const auto mailbox = ReturnsMailbox::read(account->name))
            target.account.userName = mailbox->user;
    }
    // Sending and returns have separate grants, so an account may pass this check for one purpose
    // and fail it for the other.
    if (!OAuthGrantStore::find(account->name, target.purpose)) {
        context.err << (target.purpose == SignInPurpose::Returns
                            ? QStringLiteral("The returns mailbox of %1 does not sign in with "
                                             "OAuth.")
                            : QStringLiteral("The account %1 does not sign in with OAuth."))
                           .arg(account->name)
                    << '\n';
        return std::nullopt;
    }
    return target;
}

// The command that opens an address in the user's browser: $BROWSER when set, else the
// desktop's opener when there is a desktop; "" when there is no browser to open.
QString browserCommand()
{
    // The value is later started as one program name with the address as its only argument, so
    // options written into $BROWSER are not split off.
    const QString chosen = qEnvironmentVariable("BROWSER");
    if (!chosen.isEmpty())
        return chosen;
    // One of the two variables is enough to count as a desktop. With neither, xdg-open is not even
    // looked for.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QString();
    // findExecutable gives an empty string when the program is not installed, which callers read
    // as "no browser" too.
    return QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
}

// Runs the sign-in in which the user enters a code on another device. The first callback shows the
// address and the code, the second does the waiting by blocking this thread.
QString signInByDevice(Context& context, const Target& target)
{
    const DeviceSignIn device(
        [&](const QString& uri, const QString& code) {
            context.err
                << QStringLiteral("To sign in, open %1 and enter the code %2").arg(uri, code)
                << '\n';
            // The stream is buffered and run() goes on waiting for the user, so without the flush
            // the code could stay unseen.
            context.err.flush();
        },
        [](qint64 seconds) { QThread::sleep(static_cast<unsigned long>(seconds)); });
    return device.run(target.account.name, target.purpose, target.account.userName);
}

// Turns the signal-driven sign-in into a blocking call. The event loop ends in one of three ways:
// success sets subject, while a failure or the time limit sets failure. The local variables carry
// the result out of the callbacks.
QString signInByBrowser(Context& context, const Target& target, const QString& browser)
{
    BrowserSignIn signIn;
    QEventLoop loop;
    QString subject;
    QString failure;
    QObject::connect(&signIn, &BrowserSignIn::openBrowser, &loop, [&](const QUrl& url) {
        const QString address = url.toString(QUrl::FullyEncoded);
        // An empty command or a browser that does not start leads to the request to open the
        // address by hand. The address is printed in both cases, so the user can still copy it
        // when the started browser shows nothing.
        if (!browser.isEmpty() && QProcess::startDetached(browser, {address})) {
            context.err << QStringLiteral("Opened the sign-in page in the browser: %1").arg(address)
                        << '\n';
        } else {
            context.err << QStringLiteral("Open this address in a browser on this computer to "
                                          "sign in: %1")
                               .arg(address)
                        << '\n';
        }
        context.err.flush();
    });
    QObject::connect(&signIn, &BrowserSignIn::succeeded, &loop, [&](const QString& who) {
        subject = who;
        loop.quit();
    });
    QObject::connect(&signIn, &BrowserSignIn::failed, &loop, [&](const QString& why) {
        failure = why;
        loop.quit();
    });
    // With the loop as its context object, the timer's callback is dropped if the loop is gone
    // before the 600000 ms are over.
    QTimer::singleShot(BrowserLimitMs, &loop, [&] {
        failure = QStringLiteral("The sign-in was not completed in time.");
        loop.quit();
    });
    // Started only after the signals are connected, so the address is shown even if openBrowser is
    // emitted at once.
    signIn.start(target.account.name, target.purpose, target.account.userName);
    loop.exec();
    // After the time limit the sign-in may still be under way, so it is ended before the result is
    // judged.
    signIn.cancel();
    if (!failure.isEmpty())
        throw Error(ErrorCode::SignInFailed, failure);
    return subject;
}

int accountSignIn(Context& context)
{
    const Arguments args(context.words, {}, {QStringLiteral("device"), QStringLiteral("imap")});
    const std::optional<Target> target = targetOf(context, args);
    if (!target)
        return 1;
    // --device wins even where a browser exists. With no browser the device way is taken if the
    // issuer offers it; otherwise signInByBrowser runs with an empty command and prints the
    // address. The issuer is asked only when the first two conditions leave the choice open.
    const QString browser = browserCommand();
    // Without a browser to open, a code entered elsewhere is easier than an address to copy,
    // where the issuer offers it.
    const bool byDevice =
        args.has(QStringLiteral("device")) ||
        (browser.isEmpty() && DeviceSignIn::isOffered(target->account.name, target->purpose));
    // Sign-in errors are caught here and shown by their description alone, where main would print
    // the full text for most error codes. Errors thrown by targetOf above still go to main.
    try {
        const QString subject = byDevice ? signInByDevice(context, *target)
                                         : signInByBrowser(context, *target, browser);
        context.out << "signed in: " << subject << '\n';
        return 0;
    } catch (const Error& error) {
        context.err << error.description() << '\n';
        return 1;
    }
}

int accountSignOut(Context& context)
{
    const Arguments args(context.words, {}, {QStringLiteral("imap")});
    const std::optional<Target> target = targetOf(context, args);
    if (!target)
        return 1;
    // Only the name and purpose select what is signed out; the user name that targetOf filled in
    // plays no part.
    SignInTokens().signOut(target->account.name, target->purpose);
    return 0;
}

const Registration accountSignInCommand(QStringLiteral("account-signin"),
                                        QStringLiteral("account-signin NAME [--imap] [--device]"),
                                        accountSignIn);
const Registration accountSignOutCommand(QStringLiteral("account-signout"),
                                         QStringLiteral("account-signout NAME [--imap]"),
                                         accountSignOut);

} // namespace
} // namespace corvane::cli
