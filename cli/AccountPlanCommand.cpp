// account-plan: shows or sets a delivery account's sending plan.
#include "broadcast/AccountService.h"
#include "broadcast/PlanLedger.h"
#include "broadcast/PlanRules.h"
#include "broadcast/SendingPlan.h"
#include "cli/CliCommand.h"
#include "core/Error.h"

#include <QDateTime>

namespace corvane::cli {
namespace {

const QStringList FigureOptions = {QStringLiteral("per-minute"), QStringLiteral("per-hour"),
                                   QStringLiteral("per-day"), QStringLiteral("per-domain-minute")};
const QStringList TextOptions = {QStringLiteral("preset"), QStringLiteral("window"),
                                 QStringLiteral("zone"), QStringLiteral("warmup-start"),
                                 QStringLiteral("warmup")};

// A figure of the plan: a whole number of 0 or more; 0 or an empty value removes the limit.
long long figure(const Arguments& args, const QString& option)
{
    const QString text = args.value(option).trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const long long value = text.toLongLong(&ok);
    if (!ok || value < 0 || value > 1'000'000'000)
        throw UsageError{QStringLiteral("--%1 takes a whole number of 0 or more").arg(option)};
    return value;
}

// The options given change the stored plan; true when any was given.
bool applyOptions(const Arguments& args, SendingPlan& plan)
{
    bool changed = false;
    if (args.has(QStringLiteral("preset"))) {
        const auto preset = SendingPlans::presetFromWord(args.value(QStringLiteral("preset")));
        if (!preset)
            throw UsageError{
                QStringLiteral("--preset takes microsoft365, outlook, workspace, gmail or none")};
        // The provider's figures; the window, zone and warm-up stay as they were.
        const SendingPlan limits = SendingPlans::preset(*preset);
        plan.preset = limits.preset;
        plan.perMinute = limits.perMinute;
        plan.perHour = limits.perHour;
        plan.perDay = limits.perDay;
        plan.perDomainMinute = limits.perDomainMinute;
        changed = true;
    }
    int* figures[] = {&plan.perMinute, &plan.perHour, nullptr, &plan.perDomainMinute};
    for (int i = 0; i < FigureOptions.size(); ++i) {
        if (!args.has(FigureOptions[i]))
            continue;
        const long long value = figure(args, FigureOptions[i]);
        if (figures[i])
            *figures[i] = int(value);
        else
            plan.perDay = value;
        changed = true;
    }
    if (args.has(QStringLiteral("window"))) {
        if (!SendingPlans::parseWindow(args.value(QStringLiteral("window")), plan))
            throw UsageError{QStringLiteral("--window takes days and hours, as \"Mon-Fri "
                                            "08:00-18:00\"")};
        changed = true;
    }
    if (args.has(QStringLiteral("zone"))) {
        plan.zone = args.value(QStringLiteral("zone")).trimmed();
        changed = true;
    }
    if (args.has(QStringLiteral("no-warmup"))) {
        if (args.has(QStringLiteral("warmup")) || args.has(QStringLiteral("warmup-start")))
            throw UsageError{QStringLiteral("--no-warmup goes alone, without --warmup or "
                                            "--warmup-start")};
        plan.warmupStart = QDate();
        plan.warmup.clear();
        return true;
    }
    if (args.has(QStringLiteral("warmup-start"))) {
        const QString text = args.value(QStringLiteral("warmup-start")).trimmed();
        plan.warmupStart = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (!text.isEmpty() && !plan.warmupStart.isValid())
            throw UsageError{QStringLiteral("--warmup-start takes a date, as 2027-02-01")};
        if (!plan.warmupStart.isValid())
            plan.warmup.clear();
        else if (plan.warmup.isEmpty())
            plan.warmup = SendingPlans::defaultWarmup();
        changed = true;
    }
    if (args.has(QStringLiteral("warmup"))) {
        if (!SendingPlans::parseWarmup(args.value(QStringLiteral("warmup")), plan.warmup))
            throw UsageError{QStringLiteral("--warmup takes daily caps above 0, as 50,100,200")};
        // A ramp without a start begins today, in the plan's zone.
        if (!plan.warmup.isEmpty() && !plan.warmupStart.isValid())
            plan.warmupStart =
                QDateTime::currentDateTimeUtc().toTimeZone(PlanRules::zoneOf(plan)).date();
        if (plan.warmup.isEmpty())
            plan.warmupStart = QDate();
        changed = true;
    }
    return changed;
}

void printPlan(Context& context, const QString& account, const SendingPlan& plan)
{
    const auto line = [&context](const char* name, const QString& value) {
        context.out << name << '\t' << value << '\n';
    };
    line("per-minute", QString::number(plan.perMinute));
    line("per-hour", QString::number(plan.perHour));
    line("per-day", QString::number(plan.perDay));
    line("window", SendingPlans::windowText(plan));
    line("zone", QString::fromUtf8(PlanRules::zoneOf(plan).id()));
    line("warmup-start",
         plan.hasWarmup() ? plan.warmupStart.toString(QStringLiteral("yyyy-MM-dd")) : QString());
    line("warmup", plan.hasWarmup() ? SendingPlans::warmupText(plan.warmup) : QString());
    line("per-domain-minute", QString::number(plan.perDomainMinute));
    line("sent-last-24h",
         QString::number(PlanLedger().sentInDay(account, QDateTime::currentDateTimeUtc())));
}

int accountPlan(Context& context)
{
    const Arguments args(context.words, FigureOptions + TextOptions, {QStringLiteral("no-warmup")});
    const QString name = args.required(0, QStringLiteral("NAME"));
    if (args.positional().size() > 1)
        throw UsageError{QStringLiteral("too many arguments")};
    const std::optional<DeliveryAccount> account = AccountService::find(name);
    if (!account) {
        context.err
            << QStringLiteral("The broadcast delivery account '%1' does not exist.").arg(name)
            << '\n';
        return 1;
    }
    SendingPlan plan = SendingPlans::read(account->name);
    if (applyOptions(args, plan)) {
        if (const QString problem = SendingPlans::problem(plan); !problem.isEmpty()) {
            context.err << problem << '\n';
            return 1;
        }
        SendingPlans::save(account->name, plan);
    }
    printPlan(context, account->name, SendingPlans::read(account->name));
    return 0;
}

const Registration accountPlanCommand(
    QStringLiteral("account-plan"),
    QStringLiteral("account-plan NAME [--preset microsoft365|outlook|workspace|gmail|none] "
                   "[--per-minute N] [--per-hour N] [--per-day N] [--window \"DAYS HH:MM-HH:MM\"] "
                   "[--zone IANA_ZONE] [--warmup-start YYYY-MM-DD] [--warmup N,N,...|--no-warmup] "
                   "[--per-domain-minute N]"),
    accountPlan);

} // namespace
} // namespace corvane::cli
