// The send engine among the other senders of its entry: joining and leaving, the members
// another sender holds, and what a shared run records.
#include "run/SendEngine.h"

#include "core/Error.h"
#include "run/DeliveryLane.h"
#include "run/MemberFeed.h"
#include "run/RunRecorder.h"
#include "run/SenderRegistry.h"

namespace corvane {
namespace {

// While other senders hold the last members of a shared run, it looks again this often for
// members whose sender stopped or died.
constexpr int WaitForOthersMs = 1000;

} // namespace

// Joins the entry's senders; on a team database a run that continues the entry shares its
// members with the other senders. False (with the reason said) when another sender's run
// leaves no room for this one.
bool SendEngine::joinRun()
{
    m_rejoinDue = false;
    m_senders = std::make_unique<SenderRegistry>(m_entry, m_mode == SendMode::FromFirst,
                                                 m_leaseSeconds, &m_clock);
    connect(m_senders.get(), &SenderRegistry::renewFailed, this, [this](const QString& text) {
        emit logLine(QStringLiteral("The lease of this sender could not be renewed: %1").arg(text));
    });
    connect(m_senders.get(), &SenderRegistry::leaseLost, this, [this] {
        emit logLine(QStringLiteral("This sender lost its lease (it was held up longer than the "
                                    "lease, or could not renew it): what it had claimed may be "
                                    "another sender's now, so it joins again."));
    });
    try {
        m_senders->join();
    } catch (const Error& error) {
        m_senders.reset();
        emit logLine(error.description());
        emit errorRaised(error.fullText());
        return false;
    }
    m_recorder->shareRun(m_senders->isShared() ? m_senders->owner() : QString());
    m_feed->unshare();
    m_saidWaiting = false;
    if (m_senders->isShared()) {
        m_feed->share(m_senders->owner(), m_senders->leaseSeconds());
        m_sentTotal = QString::number(m_feed->sharedSentTotal());
        emit countsChanged(m_sentTotal.toLongLong(), listCount());
    }
    return true;
}

// Claims still held go back to the other senders; the registration ends.
void SendEngine::leaveRun()
{
    if (!m_senders)
        return;
    try {
        m_senders->leave();
    } catch (const Error& error) {
        emit logLine(QStringLiteral("The end of this run could not be written: %1 Its members "
                                    "pass to the other senders when its lease runs out.")
                         .arg(error.description()));
    }
    m_senders.reset();
    m_feed->unshare();
}

// The list is done as far as this sender can claim, but members other senders hold are not
// sent yet: the run waits and looks again, taking up those of a sender that stopped or died.
bool SendEngine::othersStillSending()
{
    long long held = 0;
    try {
        held = m_feed->heldByOthers();
        m_sentTotal = QString::number(m_feed->sharedSentTotal());
    } catch (const Error& error) {
        emit errorRaised(error.fullText());
        handle(Event::Failure);
        return false;
    }
    emit countsChanged(m_sentTotal.toLongLong(), listCount());
    if (held == 0)
        return false;
    if (!m_saidWaiting) {
        m_saidWaiting = true;
        emit logLine(QStringLiteral("Waiting for the other senders of this entry: %1 members "
                                    "are theirs.")
                         .arg(held));
    }
    if (!m_waitTimer->isActive())
        m_waitTimer->start(WaitForOthersMs);
    return true;
}

// Before anything more goes out, a sender held up longer than half its lease (stopped, its
// output not read, the machine asleep) renews it. One held up past its lease has lost it: the
// members it claimed may be the other senders' now, so those in hand are not sent (they belong
// to an earlier round), and once the copies in flight are recorded under its old name it joins
// again under a new one and claims afresh; the run fails when it may not join. False while
// nothing may go out.
bool SendEngine::keepLeaseOrRejoin()
{
    if (m_senders && !m_rejoinDue) {
        if (m_senders->isOverdue())
            m_senders->renew();
        if (!m_senders->isLost())
            return true;
        m_rejoinDue = true;
        if (m_feed->isShared())
            m_feed->endClaimRound();
    }
    if (!m_rejoinDue)
        return true;
    if (m_feed->isShared() && hasCopiesInFlight())
        return false;
    m_rejoinDue = false;
    leaveRun();
    if (joinRun())
        return true;
    handle(Event::Failure);
    m_feed->endClaimRound();
    return false;
}

// True when the member was taken under a lease that is lost since: it is not this sender's to
// send any more.
bool SendEngine::leftToOthers(const DeliveryLane& lane)
{
    keepLeaseOrRejoin();
    const LaneMember& hand = lane.member();
    if (hand.claimRound == m_feed->claimRound())
        return false;
    emit logLine(QStringLiteral("Left to the other senders (this one was held up longer than its "
                                "lease): %1")
                     .arg(hand.address));
    return true;
}

} // namespace corvane
