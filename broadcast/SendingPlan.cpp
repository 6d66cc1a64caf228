/*
 * Stores one sending plan per account in the SendingPlan table and converts its parts to and from
 * text. save passes the plan through problem first and then replaces the account's row, while read
 * turns a row back into a plan. The window and warm-up texts have paired functions, one writing
 * and one parsing. Presets fill in starting figures, chosen directly, by a command word or by the
 * mail server's host name. A figure of 0 stands for no limit throughout.
 */
#include "broadcast/SendingPlan.h"

#include "broadcast/BroadcastSql.h"
#include "core/Error.h"
#include "datastore/Statement.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>

namespace corvane::SendingPlans {
namespace {

// The position in this array is also the bit in the day mask: Mon is bit 0 and Sun is bit 6.
const char* const DayNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// Day 1 (Monday) to 7 (Sunday) from its three-letter name; 0 when it is none.
int dayNumber(const QString& name)
{
    for (int i = 0; i < 7; ++i) {
        if (name.compare(QLatin1String(DayNames[i]), Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    return 0;
}

// Accepts single days and ranges separated by commas, and fails on an empty part. mask may be
// partly filled when it returns false, so callers should use it only after success.
bool parseDays(const QString& text, int& mask)
{
    mask = 0;
    for (const QString& part : text.split(QLatin1Char(','))) {
        const QStringList ends = part.trimmed().split(QLatin1Char('-'));
        if (ends.size() > 2)
            return false;
        // A single day splits into one piece, so front and back are the same and the loop below
        // sets one bit.
        const int first = dayNumber(ends.front().trimmed());
        const int last = dayNumber(ends.back().trimmed());
        if (first == 0 || last == 0)
            return false;
        // Fri-Mon wraps over the week's end.
        for (int day = first;; day = day % 7 + 1) {
            // Fri-Mon visits days 5, 6, 7 and 1, setting bits 4, 5, 6 and 0, which makes mask 113.
            mask |= 1 << (day - 1);
            if (day == last)
                break;
        }
    }
    return mask != 0;
}

QString daysText(int mask)
{
    // Runs of consecutive days are written as ranges: Mon-Fri, Mon,Wed,Sat, Sat-Sun.
    QStringList parts;
    int day = 0;
    while (day < 7) {
        if (!(mask & (1 << day))) {
            ++day;
            continue;
        }
        int last = day;
        // Runs stop at Sunday, so a mask typed as Fri-Mon is written Mon,Fri-Sun; parseDays turns
        // both into the same mask.
        while (last + 1 < 7 && (mask & (1 << (last + 1))))
            ++last;
        parts << (last == day ? QLatin1String(DayNames[day])
                              : QStringLiteral("%1-%2").arg(QLatin1String(DayNames[day]),
                                                            QLatin1String(DayNames[last])));
        day = last + 1;
    }
    return parts.join(QLatin1Char(','));
}

} // namespace

} // namespace corvane::SendingPlans

namespace corvane {

bool SendingPlan::hasLimits() const
{
    return perMinute > 0 || perHour > 0 || perDay > 0 || hasWindow() || hasWarmup() ||
           perDomainMinute > 0;
}

} // namespace corvane

namespace corvane::SendingPlans {

// One cap is enough, because PlanRules::warmupCap doubles the last one daily: 50, 100, 200 and so
// on.
QList<long long> defaultWarmup()
{
    return {50};
}

SendingPlan preset(Preset preset)
{
    // Fields that a preset does not set, such as the hourly rate, the window and the warm-up, keep
    // the defaults of SendingPlan.
    SendingPlan plan;
    plan.preset = presetName(preset);
    switch (preset) {
    case Preset::Microsoft365:
        // Exchange Online: 30 messages a minute, 10,000 recipients a day per mailbox.
        plan.perMinute = 30;
        plan.perDay = 10000;
        break;
    case Preset::Outlook:
        // Outlook.com: 300 recipients a day for an established personal account.
        plan.perMinute = 30;
        plan.perDay = 300;
        break;
    case Preset::Workspace:
        // Google Workspace: 2,000 messages a day per user.
        plan.perMinute = 30;
        plan.perDay = 2000;
        break;
    case Preset::Gmail:
        // A personal Google account: about 500 a day.
        plan.perMinute = 20;
        plan.perDay = 500;
        break;
    case Preset::None:
        break;
    }
    return plan;
}

// These names are stored with the plan and shown in waiting messages, and PlanRules compares the
// stored text with the name for None. Changing one leaves rows already saved with the old wording.
QString presetName(Preset preset)
{
    switch (preset) {
    case Preset::Microsoft365:
        return QStringLiteral("Microsoft 365");
    case Preset::Outlook:
        return QStringLiteral("Outlook.com");
    case Preset::Workspace:
        return QStringLiteral("Google Workspace");
    case Preset::Gmail:
        return QStringLiteral("Gmail");
    case Preset::None:
        return QStringLiteral("No limits");
    }
    // Reached only by a value outside the enum, since each case returns.
    return QString();
}

std::optional<Preset> presetFromWord(const QString& word)
{
    const struct
    {
        const char* word;
        Preset preset;
    } words[] = {{"microsoft365", Preset::Microsoft365},
                 {"outlook", Preset::Outlook},
                 {"workspace", Preset::Workspace},
                 {"gmail", Preset::Gmail},
                 {"none", Preset::None}};
    for (const auto& w : words) {
        if (word.compare(QLatin1String(w.word), Qt::CaseInsensitive) == 0)
            return w.preset;
    }
    return std::nullopt;
}

std::optional<Preset> presetForServer(const QString& host)
{
    // The whole host name must match, apart from letter case and outer spaces; any other server
    // gets no suggestion.
    const QString name = host.trimmed().toLower();
    if (name == QLatin1String("smtp.office365.com"))
        return Preset::Microsoft365;
    if (name == QLatin1String("smtp-mail.outlook.com"))
        return Preset::Outlook;
    if (name == QLatin1String("smtp-relay.gmail.com"))
        return Preset::Workspace;
    // The server does not tell a personal account from a Workspace one: the smaller quota
    // holds until the user says otherwise.
    if (name == QLatin1String("smtp.gmail.com"))
        return Preset::Gmail;
    return std::nullopt;
}

SendingPlan read(const QString& account)
{
    SendingPlan plan;
    Statement row = BroadcastSql::prepare(
        QStringLiteral("SELECT Preset, PerMinute, PerHour, PerDay, WindowDays, WindowStart, "
                       "WindowEnd, Zone, WarmupStart, Warmup, PerDomainMinute FROM SendingPlan "
                       "WHERE BroadAccount=? LIMIT 1"),
        {account});
    // An account without a row gets a default plan, not an error.
    if (!row.step())
        return plan;
    // Columns are read by position, so this order must follow the SELECT list.
    plan.preset = row.text(0);
    plan.perMinute = int(row.integer(1));
    plan.perHour = int(row.integer(2));
    plan.perDay = row.integer(3);
    plan.windowDays = int(row.integer(4));
    plan.windowStart = QTime::fromString(row.text(5), QStringLiteral("HH:mm"));
    plan.windowEnd = QTime::fromString(row.text(6), QStringLiteral("HH:mm"));
    plan.zone = row.text(7);
    plan.warmupStart = QDate::fromString(row.text(8), Qt::ISODate);
    // parseWarmup empties the list when the stored text does not parse, so no partial list of caps
    // is ever loaded.
    parseWarmup(row.text(9), plan.warmup);
    plan.perDomainMinute = int(row.integer(10));
    return plan;
}

void save(const QString& account, const SendingPlan& plan)
{
    // Checked before the database is touched, so a refused plan leaves the stored one in place.
    if (const QString text = problem(plan); !text.isEmpty())
        throw Error(ErrorCode::InvalidArgument, text);
    BroadcastSql::atomically([&] {
        // The insert adds a new row instead of updating, so the old one has to go first. Both
        // belong in the same atomically call; apart, a failed insert could leave the account with
        // no plan.
        remove(account);
        BroadcastSql::run(
            QStringLiteral("INSERT INTO SendingPlan (BroadAccount, Preset, PerMinute, PerHour, "
                           "PerDay, WindowDays, WindowStart, WindowEnd, Zone, WarmupStart, "
                           "Warmup, PerDomainMinute) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {account, plan.preset, plan.perMinute, plan.perHour, plan.perDay, plan.windowDays,
             plan.hasWindow() ? plan.windowStart.toString(QStringLiteral("HH:mm")) : QString(),
             plan.hasWindow() ? plan.windowEnd.toString(QStringLiteral("HH:mm")) : QString(),
             plan.zone.trimmed(),
             plan.warmupStart.isValid() ? plan.warmupStart.toString(Qt::ISODate) : QString(),
             warmupText(plan.warmup), plan.perDomainMinute});
    });
}

void remove(const QString& account)
{
    BroadcastSql::run(QStringLiteral("DELETE FROM SendingPlan WHERE BroadAccount=?"), {account});
}

// Returns the first fault found, or an empty text when the plan can be stored. Equal window hours
// are refused because PlanRules would take them for a window running past midnight for a full 24
// hours. A cap of 0 is refused because warmupCap uses 0 to say that no warm-up applies.
QString problem(const SendingPlan& plan)
{
    if (plan.perMinute < 0 || plan.perHour < 0 || plan.perDay < 0 || plan.perDomainMinute < 0)
        return QStringLiteral("The figures of a sending plan cannot be below 0.");
    if (!plan.zone.trimmed().isEmpty() && !QTimeZone(plan.zone.trimmed().toUtf8()).isValid())
        return QStringLiteral("The time zone '%1' is not known.").arg(plan.zone);
    if (plan.hasWindow() && (!plan.windowStart.isValid() || !plan.windowEnd.isValid() ||
                             plan.windowStart == plan.windowEnd))
        return QStringLiteral("The sending window needs its hours, as in Mon-Fri 08:00-18:00.");
    if (plan.warmupStart.isValid() && plan.warmup.isEmpty())
        return QStringLiteral("A warm-up needs its daily caps, as in 50,100,200.");
    for (long long cap : plan.warmup) {
        if (cap <= 0)
            return QStringLiteral("The daily caps of a warm-up must be above 0.");
    }
    return QString();
}

// The result can be given back to parseWindow. An end typed as 24:00 is held as midnight and
// therefore written as 00:00, which parses to the same window.
QString windowText(const SendingPlan& plan)
{
    if (!plan.hasWindow())
        return QString();
    return QStringLiteral("%1 %2-%3")
        .arg(daysText(plan.windowDays), plan.windowStart.toString(QStringLiteral("HH:mm")),
             plan.windowEnd.toString(QStringLiteral("HH:mm")));
}

// Blank text removes the window and counts as success. On failure plan is left untouched, since
// its fields are set only after all checks have passed.
bool parseWindow(const QString& text, SendingPlan& plan)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        plan.windowDays = 0;
        plan.windowStart = plan.windowEnd = QTime();
        return true;
    }
    // The days must be one word without spaces, so "Mon,Wed 8:00-18:00" fits and "Mon, Wed
    // 8:00-18:00" does not. Spaces around the dash between the hours are allowed.
    static const QRegularExpression form(
        QStringLiteral("^(\\S+)\\s+(\\d{1,2}:\\d{2})\\s*-\\s*(\\d{1,2}:\\d{2})$"));
    const QRegularExpressionMatch match = form.match(trimmed);
    if (!match.hasMatch())
        return false;
    int mask = 0;
    const QTime start = QTime::fromString(match.captured(2), QStringLiteral("H:mm"));
    // 24:00 is the end of the day.
    const QTime end = match.captured(3) == QLatin1String("24:00")
                          ? QTime(0, 0)
                          : QTime::fromString(match.captured(3), QStringLiteral("H:mm"));
    if (!parseDays(match.captured(1), mask) || !start.isValid() || !end.isValid() || start == end)
        return false;
    // An end of midnight is earlier than any start, so windowOpen treats 08:00-24:00 as running
    // past midnight, with nothing left over for the next morning.
    plan.windowDays = mask;
    plan.windowStart = start;
    plan.windowEnd = end;
    return true;
}

QString warmupText(const QList<long long>& caps)
{
    QStringList texts;
    // QString::number writes no thousands separators, so the commas in the result only part the
    // caps.
    for (long long cap : caps)
        texts << QString::number(cap);
    return texts.join(QLatin1Char(','));
}

// Blank text is a valid, empty list. One bad part rejects the whole text and empties caps:
// "50,,200" fails on its middle part.
bool parseWarmup(const QString& text, QList<long long>& caps)
{
    caps.clear();
    if (text.trimmed().isEmpty())
        return true;
    for (const QString& part : text.split(QLatin1Char(','))) {
        bool ok = false;
        const long long cap = part.trimmed().toLongLong(&ok);
        if (!ok || cap <= 0) {
            caps.clear();
            return false;
        }
        caps << cap;
    }
    return true;
}

} // namespace corvane::SendingPlans
