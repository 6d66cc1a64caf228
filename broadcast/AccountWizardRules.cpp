/*
 * Turns what was typed on the delivery account wizard's pages into a PageCheck: a pass, or the
 * warning with its title and the box to focus. Each check stops at its first problem, so the order
 * of the tests decides which box is named when several are wrong. Address and connection rules are
 * asked of MailAddress and AccountSecurity; nothing is stored or kept between calls.
 */
#include "broadcast/AccountWizardRules.h"

#include "broadcast/AccountService.h"
#include "broadcast/MailAddress.h"

namespace corvane::AccountWizardRules {
namespace {

// The warning names the box left empty, so the user knows which one to fill.
PageCheck incomplete(const QString& what, const QString& focus)
{
    return {false, QStringLiteral("Please enter %1 before you continue.").arg(what),
            AccountService::title(), focus};
}

PageCheck notAnAddress(const QString& caption, const QString& text, const QString& focus)
{
    // Both texts go into one arg call, which fills the places in a single pass, so a typed '%1' is
    // shown as typed.
    return {false,
            QStringLiteral("The %1 address '%2' is not an e-mail address. Please enter one "
                           "address, for example: newsletter@example.com")
                .arg(caption, text.trimmed()),
            AccountService::title(), focus};
}

} // namespace

QString pageTitle(int page)
{
    if (page == 5)
        return QStringLiteral(" Deliverability - Broadcast delivery account");
    if (page == 6)
        return QStringLiteral(" Returns mailbox - Broadcast delivery account");
    if (page == 7)
        return QStringLiteral(" Sending plan - Broadcast delivery account");
    // The number is not checked: 3 gives "Part 3 of 4", and a further optional page needs its own
    // branch above.
    return QStringLiteral(" Part %1 of 4 - Broadcast delivery account").arg(page);
}

PageCheck checkIdentity(const QString& name, const QString& description)
{
    if (name.isEmpty())
        return incomplete(QStringLiteral("the name of this broadcast delivery account"),
                          QStringLiteral("txtName"));
    if (description.isEmpty())
        return incomplete(QStringLiteral("a description of this broadcast delivery account"),
                          QStringLiteral("txtDesc"));
    return PageCheck::pass();
}

PageCheck checkAddresses(const QString& from, const QString& reply)
{
    if (from.isEmpty())
        return incomplete(QStringLiteral("the sender (From:) address"), QStringLiteral("txtFrom"));
    // A sender of nothing but spaces gets past the test above and reaches isPlain as empty text.
    if (!MailAddress::isPlain(from.trimmed()))
        return notAnAddress(QStringLiteral("sender (From:)"), from, QStringLiteral("txtFrom"));
    // A reply-to address is for those who want replies elsewhere: without one, replies go to
    // the sender.
    if (!reply.trimmed().isEmpty() && !MailAddress::isPlain(reply.trimmed()))
        return notAnAddress(QStringLiteral("reply-to (Reply To:)"), reply,
                            QStringLiteral("txtReply"));
    return PageCheck::pass();
}

// Blank login boxes pass when authentication is off; the server name is tested either way.
PageCheck checkServer(bool authentication, const QString& user, const QString& password,
                      const QString& smtp)
{
    if (authentication && user.trimmed().isEmpty())
        return {false, QStringLiteral("Please enter the 'User Name'"), QString(),
                QStringLiteral("txtUser")};
    if (authentication && password.trimmed().isEmpty())
        return {false, QStringLiteral("Please enter the 'Password'"), QString(),
                QStringLiteral("txtPass")};
    if (smtp.trimmed().isEmpty())
        return incomplete(QStringLiteral("the name of the outgoing (SMTP) mail server"),
                          QStringLiteral("txtSMTP"));
    return PageCheck::pass();
}

PageCheck checkConnection(const QString& smtp, const QString& portText, ConnectionSecurity security)
{
    const QString problem = AccountSecurity::problem(smtp, portText, security);
    if (problem.isEmpty())
        return PageCheck::pass();
    // The problem text does not say which box caused it, so the port is tried again with localhost
    // and Automatic. If a problem remains, the port is to blame, otherwise the security chosen for
    // this server: a good port without encryption to another computer leads to cboSecurity.
    const bool portWrong = !AccountSecurity::problem(QStringLiteral("localhost"), portText,
                                                     ConnectionSecurity::Automatic)
                                .isEmpty();
    return {false, problem, AccountService::title(),
            portWrong ? QStringLiteral("txtPort") : QStringLiteral("cboSecurity")};
}

} // namespace corvane::AccountWizardRules
