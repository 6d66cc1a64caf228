#pragma once

#include "transport/SmtpServerSettings.h"

#include <QList>
#include <QString>

#include <functional>

namespace corvane {

struct DeliveryAccount;

/// Tries a delivery account's server the way a broadcast connects to it: connects, starts TLS
/// as the account's security asks, logs in when the account has a login, and says which of
/// these worked and which failed. Sends nothing: the session ends with QUIT after the login.
namespace ConnectionTest {

enum class Status { Ok, Failed, Skipped };

/// One step: "connect", "tls" or "login", its outcome and what the user needs to know.
struct Step
{
    QString name;
    Status status = Status::Skipped;
    QString detail;
};

struct Report
{
    QList<Step> steps; // always the three steps, in order
    bool passed() const;
};

/// Runs the test with these settings; log gets the dialogue with the server (the login
/// hidden) as it happens.
Report run(const SmtpServerSettings& settings,
           const std::function<void(const QString&)>& log = nullptr);
/// Runs the test for an account (AccountServer::settingsFor); a sign-in's token the server
/// refuses is renewed and tried once more. Throws Error when its stored password cannot be
/// read or its sign-in gives no token.
Report run(const DeliveryAccount& account,
           const std::function<void(const QString&)>& log = nullptr);

/// "ok", "fail" or "skip".
QString statusWord(Status status);
/// The line corvane-cli prints for a step: status word, TAB, step name, TAB, detail (control
/// characters escaped).
QString line(const Step& step);
/// The report as the wizard shows it: one sentence per step.
QString summary(const Report& report);

} // namespace ConnectionTest
} // namespace corvane
