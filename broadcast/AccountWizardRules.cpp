#include "broadcast/AccountWizardRules.h"

#include "broadcast/AccountService.h"

namespace corvane::AccountWizardRules {
namespace {

PageCheck incomplete(const QString& focus)
{
    return {false, QStringLiteral("Please complete the relevant fields before you\r\ncontinue."),
            AccountService::title(), focus};
}

} // namespace

QString pageTitle(int page)
{
    if (page == 5)
        return QStringLiteral(" Deliverability - Broadcast delivery account");
    if (page == 6)
        return QStringLiteral(" Returns mailbox - Broadcast delivery account");
    return QStringLiteral(" Part %1 of 4 - Broadcast delivery account").arg(page);
}

PageCheck checkIdentity(const QString& name, const QString& description)
{
    if (name.isEmpty() || description.isEmpty())
        return incomplete(QStringLiteral("txtName"));
    return PageCheck::pass();
}

PageCheck checkAddresses(const QString& from, const QString& reply)
{
    if (from.isEmpty() || reply.isEmpty())
        return incomplete(QStringLiteral("txtFrom"));
    return PageCheck::pass();
}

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
        return incomplete(QStringLiteral("txtSMTP"));
    return PageCheck::pass();
}

} // namespace corvane::AccountWizardRules
