#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

#include <optional>

namespace corvane {

/// How fast and when an account may send, as its provider allows it: a rate per rolling
/// minute and hour, a quota of recipients per rolling 24 hours, a sending window (days of the
/// week and hours in a named time zone), a warm-up (daily caps growing from a start date) and
/// a rate per receiving domain. A figure of 0 is no limit. Kept per account in SendingPlan;
/// an account without a row has no limits.
struct SendingPlan
{
    QString preset;          // the preset it was filled from ("Microsoft 365"), or empty
    int perMinute = 0;       // copies in any rolling minute
    int perHour = 0;         // copies in any rolling hour
    long long perDay = 0;    // recipients in any rolling 24 hours
    int windowDays = 0;      // bit 0 Monday … bit 6 Sunday; 0: no window
    QTime windowStart;       // the window's hours, in zone; an end before the start
    QTime windowEnd;         //   runs past midnight into the next day
    QString zone;            // IANA name; empty: the system's zone
    QDate warmupStart;       // invalid: no warm-up
    QList<long long> warmup; // daily caps from the start date, doubling after the last
    int perDomainMinute = 0; // copies to one receiving domain in any rolling minute

    bool hasWindow() const { return windowDays != 0; }
    bool hasWarmup() const { return warmupStart.isValid() && !warmup.isEmpty(); }
    /// True when anything limits the account.
    bool hasLimits() const;
    bool operator==(const SendingPlan&) const = default;
};

namespace SendingPlans {

/// The providers whose published limits fill a plan.
enum class Preset { Microsoft365, Outlook, Workspace, Gmail, None };

/// The ramp a warm-up starts with when none is given: 50, then doubling each day.
QList<long long> defaultWarmup();

/// The plan of a provider's published limits (no window, no warm-up).
SendingPlan preset(Preset preset);
/// "Microsoft 365", "Outlook.com", "Google Workspace", "Gmail", "No limits".
QString presetName(Preset preset);
/// The word of the command line: microsoft365, outlook, workspace, gmail, none.
std::optional<Preset> presetFromWord(const QString& word);
/// The provider whose servers these are (smtp.office365.com, smtp-mail.outlook.com,
/// smtp.gmail.com, smtp-relay.gmail.com), if known.
std::optional<Preset> presetForServer(const QString& host);

/// The account's plan (letter case of the name ignored); no limits when none is stored.
SendingPlan read(const QString& account);
/// Stores the plan of the account, replacing what was stored. Throws Error when problem()
/// finds something wrong.
void save(const QString& account, const SendingPlan& plan);
/// Forgets the account's plan.
void remove(const QString& account);

/// "" when the plan can be stored, else what is wrong (a negative figure, an unknown zone, a
/// window without hours, a warm-up without caps).
QString problem(const SendingPlan& plan);

/// The window as typed: "Mon-Fri 08:00-18:00", "Mon,Wed,Sat 09:30-12:00"; empty for none.
QString windowText(const SendingPlan& plan);
/// Reads a window text into plan (an empty text removes the window); false when it is not one.
bool parseWindow(const QString& text, SendingPlan& plan);
/// The caps as typed: "50,100,200".
QString warmupText(const QList<long long>& caps);
/// Reads caps typed as "50,100,200" (each above 0); false for anything else.
bool parseWarmup(const QString& text, QList<long long>& caps);

} // namespace SendingPlans
} // namespace corvane
