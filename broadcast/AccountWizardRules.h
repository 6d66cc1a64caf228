#pragma once

#include "broadcast/AccountSecurity.h"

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
/// Page 1: the name and the description are both needed (exact text, not trimmed); the
/// warning names the empty one and puts the focus in it.
PageCheck checkIdentity(const QString& name, const QString& description);
/// Page 2: the sender address is needed, the reply-to address is not; each given must be one
/// plain address (MailAddress::isPlain; spaces around it ignored); the warning names the wrong
/// box and puts the focus in it, the sender first.
PageCheck checkAddresses(const QString& from, const QString& reply);
/// Page 3: with authentication, a user name and a password (not blank after trimming); then
/// the server name (not blank after trimming).
PageCheck checkServer(bool authentication, const QString& user, const QString& password,
                      const QString& smtp);

/// Page 3, after checkServer: the account's port (empty: the global port) and security
/// (AccountSecurity::problem); the focus goes to txtPort or cboSecurity.
PageCheck checkConnection(const QString& smtp, const QString& portText,
                          ConnectionSecurity security);

} // namespace AccountWizardRules
} // namespace corvane
