#pragma once

#include <QString>

namespace corvane {

/// The answer of a wizard page check: whether the page may be left forward, and otherwise
/// the warning to show and the box (by objectName) that gets the focus.
struct PageCheck
{
    bool ok = true;
    QString message;
    QString title; // "" shows the program's name
    QString focus;

    static PageCheck pass() { return {}; }
};

/// The input checks of the delivery account wizard's first three pages.
namespace AccountWizardRules {

/// The page title of page 1 to 4 (" Part N of 4 - Broadcast delivery account"), and of the
/// optional deliverability (5) and returns mailbox (6) pages.
QString pageTitle(int page);
/// Page 1: the name and the description are both needed (exact text, not trimmed).
PageCheck checkIdentity(const QString& name, const QString& description);
/// Page 2: the sender and the reply-to address are both needed.
PageCheck checkAddresses(const QString& from, const QString& reply);
/// Page 3: with authentication, a user name and a password (not blank after trimming); then
/// the server name (not blank after trimming).
PageCheck checkServer(bool authentication, const QString& user, const QString& password,
                      const QString& smtp);

} // namespace AccountWizardRules
} // namespace corvane
