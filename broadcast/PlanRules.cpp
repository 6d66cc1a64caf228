/*
 * Works out whether a copy may go now under an account's sending plan and, if not, the first
 * moment it may, then words the answer for people. Each rule is worked out by a helper that takes
 * a moment in milliseconds since 1970 and returns the same moment when it has no objection, or a
 * later one when it has. check runs these helpers in rounds, moving the moment forward until none
 * objects, and finishTime replays check for a whole run of copies. Window hours and warm-up days
 * follow the plan's zone, while quota and rates count rolling spans. No state is kept between
 * calls.
 */
#include "broadcast/PlanRules.h"

#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <array>

namespace corvane::PlanRules {
namespace {

// A day here is a rolling 24 hours, not a calendar day, so a clock change does not alter what the
// quota counts.
constexpr qint64 MinuteMs = 60 * 1000;
constexpr qint64 HourMs = 60 * MinuteMs;
constexpr qint64 DayMs = 24 * HourMs;
// A warm-up that doubles without a quota to end it stops growing here.
constexpr long long LargestCap = 1'000'000'000'000LL;
// Each round moves the moment to the latest rule's; the rules only loosen as time passes, so
// a few rounds settle it. The bound keeps a contradictory plan from looping.
constexpr int Rounds = 32;

// The first moment from t on at which fewer than limit of the times (oldest first, none after
// t) lie within span before it: the limit-th newest has become span old.
qint64 rollingFree(long long limit, qint64 span, const std::vector<qint64>& times, qint64 t)
{
    // A limit of 0 or less means the rule is not set, so it never delays a copy.
    if (limit <= 0)
        return t;
    // upper_bound leaves out a copy exactly span old, so it stops counting at that very moment.
    // With limit 3, span 60,000 and times 10,000, 20,000, 30,000 and 40,000 at t 50,000, four are
    // in the span; the third newest, 20,000, gives 80,000, when only two still count. Unsorted
    // times would break both the search and the index below.
    const auto inSpan = times.end() - std::upper_bound(times.begin(), times.end(), t - span);
    if (inSpan < limit)
        return t;
    return std::max(t, times[times.size() - std::size_t(limit)] + span);
}

bool openDay(int mask, int dayOfWeek)
{
    // Bit 0 is Monday, since Qt numbers the days 1 (Monday) to 7: Mon-Fri is mask 31.
    return (mask & (1 << (dayOfWeek - 1))) != 0;
}

QDateTime startOfDay(const QDate& date, const QTime& time, const QTimeZone& zone)
{
    // A time that the change to summer time skips does not exist that day: the window opens
    // at the first minute after the gap that does.
    for (int minutes = 0; minutes < 24 * 60; ++minutes) {
        const QTime wanted = time.addSecs(minutes * 60);
        if (minutes > 0 && wanted <= time)
            break; // past midnight
        const QDateTime moment(date, wanted, zone);
        // Reading date and time back also catches a moment that Qt moved out of the gap instead of
        // calling it invalid. An opening at 02:30 on a day whose clocks jump from 02:00 to 03:00
        // gives 03:00.
        if (moment.isValid() && moment.date() == date && moment.time() == wanted)
            return moment;
    }
    return QDateTime(date, time, zone);
}

bool windowOpen(const SendingPlan& plan, const QDateTime& local)
{
    const int day = local.date().dayOfWeek();
    const QTime time = local.time();
    if (plan.windowStart < plan.windowEnd)
        return openDay(plan.windowDays, day) && time >= plan.windowStart && time < plan.windowEnd;
    // Past midnight: the window of one day runs into the next morning.
    const int dayBefore = day == 1 ? 7 : day - 1;
    // With a window of Fri 22:00-06:00, Saturday 05:00 is open through Friday's bit even if
    // Saturday's is clear. The end time itself is already closed.
    return (openDay(plan.windowDays, day) && time >= plan.windowStart) ||
           (openDay(plan.windowDays, dayBefore) && time < plan.windowEnd);
}

qint64 windowFree(const SendingPlan& plan, qint64 t)
{
    if (!plan.hasWindow())
        return t;
    const QTimeZone zone = zoneOf(plan);
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(t, zone);
    if (windowOpen(plan, local))
        return t;
    // Today comes first because its window may still open later in the day. Day 7 is needed for a
    // plan with a single day: open on Mondays only and asked on Monday after closing, it finds
    // next Monday there.
    for (int days = 0; days <= 7; ++days) {
        const QDate date = local.date().addDays(days);
        if (!openDay(plan.windowDays, date.dayOfWeek()))
            continue;
        const QDateTime opens = startOfDay(date, plan.windowStart, zone);
        if (opens.isValid() && opens.toMSecsSinceEpoch() > t)
            return opens.toMSecsSinceEpoch();
    }
    return t; // not reached: a window has a day
}

// The quota or the day's warm-up cap; the next day may allow more, which can come before the
// oldest copy of the 24 hours ages out.
qint64 dailyFree(const SendingPlan& plan, const std::vector<qint64>& sent, qint64 t)
{
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(t, QTimeZone::utc());
    const long long limit = dailyLimit(plan, at);
    const qint64 free = rollingFree(limit, DayMs, sent, t);
    if (free == t || warmupCap(plan, at) == 0)
        return free;
    // With a cap of 50 today, 100 tomorrow and 50 copies sent at 10:00, today's cap alone would
    // wait until 10:00 tomorrow. At midnight in the plan's zone those 50 already fit under 100, so
    // midnight is the answer.
    const QTimeZone zone = zoneOf(plan);
    const QDate today = QDateTime::fromMSecsSinceEpoch(t, zone).date();
    const QDateTime tomorrow = startOfDay(today.addDays(1), QTime(0, 0), zone);
    const qint64 nextDay = tomorrow.toMSecsSinceEpoch();
    if (!tomorrow.isValid() || nextDay >= free)
        return free;
    const long long nextLimit = dailyLimit(plan, tomorrow);
    return std::min(free, rollingFree(nextLimit, DayMs, sent, nextDay));
}

QString planName(const SendingPlan& plan)
{
    return plan.preset.isEmpty() ||
                   plan.preset == SendingPlans::presetName(SendingPlans::Preset::None)
               ? QStringLiteral("this account")
               : plan.preset;
}

QString figure(long long n)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(n);
}

} // namespace

QTimeZone zoneOf(const SendingPlan& plan)
{
    if (!plan.zone.trimmed().isEmpty()) {
        // An unknown zone name is treated like a blank one: both end at the system's zone.
        const QTimeZone zone(plan.zone.trimmed().toUtf8());
        if (zone.isValid())
            return zone;
    }
    return QTimeZone::systemTimeZone();
}

// 0 means that no warm-up applies, either because the plan has none or because its cap has reached
// the quota; dailyLimit and check depend on that meaning, so a real cap must be above 0. Without a
// quota the warm-up never ends.
long long warmupCap(const SendingPlan& plan, const QDateTime& now)
{
    if (!plan.hasWarmup())
        return 0;
    const QDate today = now.toTimeZone(zoneOf(plan)).date();
    // Before its first day the warm-up holds at its first cap.
    const qint64 day = std::max<qint64>(0, plan.warmupStart.daysTo(today));
    long long cap = 0;
    if (day < plan.warmup.size()) {
        cap = plan.warmup.at(day);
    } else {
        // Past the list, the last cap doubles once a day: 50,100,200 gives 400 on the fourth day.
        // Testing against LargestCap before doubling keeps the product from overflowing.
        cap = plan.warmup.back();
        for (qint64 d = plan.warmup.size() - 1; d < day && cap < LargestCap; ++d)
            cap = std::min(LargestCap, cap * 2);
    }
    // Grown to the quota, the warm-up is over.
    if (plan.perDay > 0 && cap >= plan.perDay)
        return 0;
    return cap;
}

long long dailyLimit(const SendingPlan& plan, const QDateTime& now)
{
    const long long cap = warmupCap(plan, now);
    if (cap == 0)
        return plan.perDay;
    return plan.perDay > 0 ? std::min(cap, plan.perDay) : cap;
}

// The last rule to move the moment gives the verdict its hold and limit. Say it is Monday 17:50,
// the window is Mon-Fri 08:00-18:00 and the hourly rate frees at 18:05: round one moves to 18:05
// for HourRate, round two finds the window closed and moves to Tuesday 08:00 for Window, and round
// three changes nothing and ends the loop.
PlanVerdict check(const SendingPlan& plan, const PlanHistory& history, const QDateTime& now)
{
    const qint64 start = now.toMSecsSinceEpoch();
    qint64 t = start;
    PlanVerdict verdict;
    for (int round = 0; round < Rounds; ++round) {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(t, QTimeZone::utc());
        // Asked again in each round, because the moment may have moved to a day on which the
        // warm-up is over.
        const bool warming = warmupCap(plan, at) != 0;
        const std::array<std::pair<PlanHold, qint64>, 5> rules = {{
            {PlanHold::Window, windowFree(plan, t)},
            {warming ? PlanHold::WarmUp : PlanHold::DailyQuota, dailyFree(plan, history.sent, t)},
            {PlanHold::HourRate, rollingFree(plan.perHour, HourMs, history.sent, t)},
            {PlanHold::MinuteRate, rollingFree(plan.perMinute, MinuteMs, history.sent, t)},
            {PlanHold::Domain, rollingFree(plan.perDomainMinute, MinuteMs, history.domainSent, t)},
        }};
        qint64 latest = t;
        for (const auto& [hold, free] : rules) {
            // The strict comparison lets the earlier entry of the table win a tie.
            if (free > latest) {
                latest = free;
                verdict.hold = hold;
                switch (hold) {
                case PlanHold::WarmUp:
                case PlanHold::DailyQuota:
                    verdict.limit = dailyLimit(plan, at);
                    break;
                case PlanHold::HourRate:
                    verdict.limit = plan.perHour;
                    break;
                case PlanHold::MinuteRate:
                    verdict.limit = plan.perMinute;
                    break;
                case PlanHold::Domain:
                    verdict.limit = plan.perDomainMinute;
                    break;
                default:
                    verdict.limit = 0;
                    break;
                }
            }
        }
        if (latest == t)
            break;
        t = latest;
    }
    if (t == start)
        return {};
    verdict.until = QDateTime::fromMSecsSinceEpoch(t, QTimeZone::utc());
    return verdict;
}

QDateTime finishTime(const SendingPlan& plan, PlanHistory history, const QDateTime& now,
                     long long remaining, qint64 gapMs)
{
    // With no domain times the domain rule has nothing to count. history is passed by value, so
    // the caller's copy stays as it was.
    history.domainSent.clear();
    QDateTime t = now;
    for (long long i = 0; i < remaining; ++i) {
        const PlanVerdict verdict = check(plan, history, t);
        if (!verdict.allows())
            t = verdict.until;
        // Each simulated copy counts against the next ones. With 2 a minute, no history, no gap
        // and 5 copies, they go at 0, 0, 60, 60 and 120 seconds. Appending keeps the list sorted
        // because t never goes back, which needs a gapMs of 0 or more.
        history.sent.push_back(t.toMSecsSinceEpoch());
        if (i + 1 < remaining)
            t = t.addMSecs(gapMs);
    }
    return t;
}

QString finishText(const SendingPlan& plan, const QDateTime& finish, const QDateTime& now)
{
    const QDateTime local = finish.toTimeZone(zoneOf(plan));
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // From six days ahead the date replaces the weekday, which could otherwise be taken for the
    // coming one. An invalid now also gives the date.
    const QString day = now.isValid() && now.secsTo(finish) < 6 * 24 * 3600
                            ? english.toString(local, QStringLiteral("ddd"))
                            : english.toString(local, QStringLiteral("yyyy-MM-dd"));
    return QStringLiteral("Finishes on %1 about %2")
        .arg(day, english.toString(local, QStringLiteral("HH:mm")));
}

QString momentText(const SendingPlan& plan, const QDateTime& when, const QDateTime& now)
{
    const QTimeZone zone = zoneOf(plan);
    const QDateTime local = when.toTimeZone(zone);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    if (now.isValid() && now.secsTo(when) < 6 * 24 * 3600)
        return english.toString(local, QStringLiteral("ddd HH:mm"));
    return english.toString(local, QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString stampText(const SendingPlan& plan, const QDateTime& when)
{
    const QTimeZone zone = zoneOf(plan);
    return QStringLiteral("%1 %2").arg(
        when.toTimeZone(zone).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
        QString::fromUtf8(zone.id()));
}

QString waitingText(const SendingPlan& plan, const PlanVerdict& verdict, const QDateTime& now)
{
    const QString name = planName(plan);
    QString what;
    switch (verdict.hold) {
    case PlanHold::None:
        return QString();
    case PlanHold::DailyQuota:
        what =
            QStringLiteral("the daily quota of %1 (%2) is used").arg(name, figure(verdict.limit));
        break;
    case PlanHold::WarmUp:
        what = QStringLiteral("today's warm-up cap of %1 (%2) is used")
                   .arg(name, figure(verdict.limit));
        break;
    case PlanHold::HourRate:
        what = QStringLiteral("the rate of %1 (%2 an hour) is reached")
                   .arg(name, figure(verdict.limit));
        break;
    case PlanHold::MinuteRate:
        what = QStringLiteral("the rate of %1 (%2 a minute) is reached")
                   .arg(name, figure(verdict.limit));
        break;
    case PlanHold::Domain:
        what = QStringLiteral("the rate of %1 to one domain (%2 a minute) is reached")
                   .arg(name, figure(verdict.limit));
        break;
    case PlanHold::Window:
        what = QStringLiteral("the sending window of %1 (%2 %3) is closed")
                   .arg(name, SendingPlans::windowText(plan), QString::fromUtf8(zoneOf(plan).id()));
        break;
    // check never sets this hold; a verdict carrying it has to bring its own until.
    case PlanHold::Refusal:
        what = QStringLiteral("the server says the quota or rate of %1 is used").arg(name);
        break;
    }
    return QStringLiteral("Waiting: %1; sending resumes on %2")
        .arg(what, momentText(plan, verdict.until, now));
}

} // namespace corvane::PlanRules
