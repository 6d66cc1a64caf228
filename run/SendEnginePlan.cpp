// The send engine and its account's sending plan: each copy is counted before it goes, the run
// waits when the plan says "not now", and a server's refusal about the account (its quota, its
// rate, a block) is never the member's.
#include "run/SendEngine.h"

#include "broadcast/PlanLedger.h"
#include "broadcast/PlanRules.h"
#include "core/Error.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "reports/BroadcastEvents.h"
#include "run/DeliveryLane.h"
#include "run/MemberFeed.h"
#include "run/SenderRefusal.h"

namespace corvane {

// Counts the member's copy against the plan before it goes. Go: it may go (and counts from
// now on); Wait: not before verdict.until (the caller puts the member back, then waits); Busy:
// another program holds the database, ask again shortly; Failed: the database refused, said.
SendEngine::PlanAnswer SendEngine::reserveForPlan(LaneMember& hand, PlanVerdict& verdict)
{
    if (!m_planned)
        return PlanAnswer::Go;
    const QDateTime now = m_clock.wallTime();
    PlanLedger::Grant grant;
    try {
        grant =
            m_ledger->reserve(m_account.name, m_plan, BroadcastEvents::domainOf(hand.address), now);
    } catch (const Error& error) {
        if (Connections_DB::gConnection().isLockedOut(error)) {
            emit waitingForDatabase(hand.address);
            return PlanAnswer::Busy;
        }
        emit errorRaised(error.fullText());
        return PlanAnswer::Failed;
    }
    if (grant.granted()) {
        hand.planToken = grant.token;
        return PlanAnswer::Go;
    }
    verdict = grant.verdict;
    return PlanAnswer::Wait;
}

// Members that one domain holds back while the others go on are few, so that a list of one
// domain waits instead of reading far ahead.
constexpr std::size_t MostDeferred = 64;

// The member's domain has had its copies of the minute: the member waits aside and the run
// takes the next (true). Only when continuing, where a new Start passes over every member
// recorded: a Start from the first member goes on from the earliest member not sent, and would
// send again those sent after him.
bool SendEngine::defer(LaneMember& hand, const PlanVerdict& verdict)
{
    if (verdict.hold != PlanHold::Domain || m_mode != SendMode::Continue ||
        m_deferred.size() >= MostDeferred)
        return false;
    m_deferred.push_back({std::move(hand), verdict.until});
    return true;
}

// Members set aside whose domain may have its next copy now go first.
void SendEngine::takeDueDeferred()
{
    if (m_deferred.empty())
        return;
    const QDateTime now = m_clock.wallTime();
    for (auto it = m_deferred.begin(); it != m_deferred.end();) {
        if (it->until <= now) {
            m_returned.push_back(std::move(it->member));
            it = m_deferred.erase(it);
        } else {
            ++it;
        }
    }
}

// Nothing else is left to send: the run waits for the first member set aside (true).
bool SendEngine::waitForDeferred()
{
    if (m_deferred.empty())
        return false;
    PlanVerdict verdict;
    verdict.hold = PlanHold::Domain;
    verdict.limit = m_plan.perDomainMinute;
    verdict.until = m_deferred.front().until;
    for (const DeferredMember& deferred : m_deferred)
        verdict.until = std::min(verdict.until, deferred.until);
    waitUntil(verdict);
    return true;
}

// The lane's member did not go and goes again, first, when the run may send (it no longer
// counts against the plan meanwhile).
void SendEngine::keepForLater(DeliveryLane& lane)
{
    LaneMember member = lane.release();
    releasePlan(member);
    m_returned.insert(m_returned.begin(), std::move(member));
}

// The run begins to wait: members waiting to retry a temporary failure stay this run's.
void SendEngine::keepRetriesForLater()
{
    for (const auto& lane : m_lanes) {
        if (lane->state() == DeliveryLane::State::WaitingToRetry)
            keepForLater(*lane);
    }
    showCountdown();
}

// The member's copy did not go: it no longer counts against the plan.
void SendEngine::releasePlan(LaneMember& member)
{
    if (member.planToken.isEmpty() || !m_ledger)
        return;
    try {
        m_ledger->release(member.planToken);
    } catch (const Error& error) {
        // The copy stays counted: the plan holds back a little more than it must, never less.
        emit logLine(QStringLiteral("A copy that did not go could not be taken off the account's "
                                    "count: %1")
                         .arg(error.description()));
    }
    member.planToken.clear();
}

// The run waits until the verdict's moment (or a later one it already waits for).
void SendEngine::waitUntil(const PlanVerdict& verdict)
{
    if (m_run == RunState::Waiting && verdict.until <= m_waitUntil)
        return;
    m_waitUntil = verdict.until;
    m_waitText = PlanRules::waitingText(m_plan, verdict, m_clock.wallTime());
    handle(Event::PlanHolds);
    if (m_run != RunState::Waiting)
        return;
    emit logLine(m_waitText);
    emit planWaiting(m_waitText, m_waitUntil);
}

// The account's quota or rate is used: the member goes again, first, once the wait is over (for
// the quota, until the oldest copy of the last 24 hours is a day old, or an hour when that is
// not known). The account is blocked: the run stops with the server's words, and the member is
// the first of the next Start. Neither counts against the member.
void SendEngine::senderRefused(DeliveryLane& lane, const SenderRefusal& refusal)
{
    const QString words = lane.transport().lastReplyText().simplified();
    lane.transport().closeConnection();
    returnAhead(lane);
    LaneMember member = lane.release();
    releasePlan(member);
    if (refusal.isBlocked()) {
        const QString text = SenderRefusals::blockedMessage(m_account.name, words);
        emit logLine(text);
        emit errorRaised(text);
        m_feed->putBack(member.place);
        handle(Event::Failure);
        laneFreed();
        return;
    }
    const QDateTime now = m_clock.wallTime();
    QDateTime until = now.addSecs(SenderRefusals::fallbackWaitSeconds(refusal.kind));
    if (refusal.kind == SenderRefusal::Kind::Quota && m_ledger) {
        try {
            const PlanHistory history = m_ledger->history(m_account.name, QString(), now);
            if (!history.sent.empty())
                until = QDateTime::fromMSecsSinceEpoch(history.sent.front(), Qt::UTC).addDays(1);
        } catch (const Error&) {
            // The copies of the day are not known: the hour stands.
        }
    }
    emit logLine(QStringLiteral("The server refused %1 for the account, not for the member: %2")
                     .arg(member.address, words));
    m_returned.insert(m_returned.begin(), std::move(member));
    PlanVerdict verdict;
    verdict.hold = PlanHold::Refusal;
    verdict.until = until.toUTC();
    waitUntil(verdict);
    laneFreed();
}

} // namespace corvane
