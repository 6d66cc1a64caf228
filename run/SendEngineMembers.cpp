// The send engine handing out members: the next member to a free lane as the pacing allows,
// his copy merged into the lane's file, and the lane sent on its way.
#include "run/SendEngine.h"

#include "compose/CopyComposer.h"
#include "compose/MergedCopies.h"
#include "compose/MessageMerge.h"
#include "core/AppFolder.h"
#include "core/Error.h"
#include "reports/BroadcastEvents.h"
#include "run/DeliveryLane.h"
#include "run/MemberFeed.h"
#include "run/PacingPolicy.h"
#include "transport/SmtpServerSettings.h"

#include <QTimer>

namespace corvane {
namespace {

// Whether a member is there to take: one whose copy must go again comes before the feed's.
MemberFeed::Next nextToSend(const std::vector<LaneMember>& returned, MemberFeed& feed)
{
    return returned.empty() ? feed.next() : MemberFeed::Next::Member;
}

} // namespace

// Timer mode: the next member may go once the delay since the last one has run out.
bool SendEngine::paceAllows() const
{
    return m_pacing->noDelay() || !m_paceTimer->isActive();
}

// Hands members to free connections while the pacing allows; ends the run when the list is
// done, or when a failure or a full block waits only for the members in flight.
void SendEngine::pump()
{
    if (m_pumping || !isSendingPhase())
        return;
    m_pumping = true;
    pumpMembers();
    m_pumping = false;
}

void SendEngine::pumpMembers()
{
    while (m_run == RunState::Sending) {
        DeliveryLane* lane = freeLane();
        if (!lane || !paceAllows())
            break;
        if (!keepLeaseOrRejoin())
            break;
        takeDueDeferred();
        MemberFeed::Next next;
        try {
            next = nextToSend(m_returned, *m_feed);
        } catch (const Error& error) {
            emit errorRaised(error.fullText());
            handle(Event::Failure);
            break;
        }
        if (next == MemberFeed::Next::End && waitForDeferred())
            break;
        if (next == MemberFeed::Next::Later) {
            QTimer::singleShot(0, this, &SendEngine::pump);
            return;
        }
        if (next == MemberFeed::Next::End && m_feed->isShared()) {
            if (othersStillSending())
                return;
            if (m_run != RunState::Sending)
                break;
        }
        if (next == MemberFeed::Next::End) {
            if (allFree())
                handle(Event::ListDone);
            return;
        }
        if (!loadMessageCache()) {
            handle(Event::Failure);
            break;
        }
        LaneMember hand;
        const Taken taken = take(*lane, hand);
        if (taken == Taken::Skipped)
            continue;
        if (taken == Taken::Failed) {
            handle(Event::Failure);
            break;
        }
        PlanVerdict verdict;
        const PlanAnswer answer = reserveForPlan(hand, verdict);
        if (answer == PlanAnswer::Wait && defer(hand, verdict))
            continue;
        if (answer != PlanAnswer::Go) {
            // Not now: the member is the first to go once the run may send again.
            m_returned.insert(m_returned.begin(), std::move(hand));
            if (answer == PlanAnswer::Wait) {
                waitUntil(verdict);
            } else if (answer == PlanAnswer::Busy) {
                // The next look comes with the timer that looks for other senders' members.
                if (!m_waitTimer->isActive())
                    m_waitTimer->start(1000);
            } else {
                handle(Event::Failure);
            }
            break;
        }
        emit memberStarted(hand.address);
        lane->hold(std::move(hand));
        transmit(*lane);
        if (!m_pacing->noDelay()) {
            if (const int pause = m_pacing->afterMember(); pause > 0) {
                m_blockPause = pause;
                handle(Event::BlockFull);
            } else if (m_lanes.size() > 1) {
                // Several connections: the delay runs from one member's start to the next's,
                // so the run as a whole keeps it.
                m_paceTimer->start(m_pacing->intervalMs());
            }
        }
    }
    if (isSendingPhase() && allFree())
        handle(Event::LanesFree);
}

void SendEngine::onSkipped(const QString& address, const QString& reason)
{
    ++m_skippedThisSession;
    emit memberSkipped(address, reason);
    m_events->skipped(address, reason);
}

// Takes the next member in hand: one whose copy must go again, else the feed's current one
// (and the feed moves on); merges his copy into a copy file of the lane and builds his message.
// A copy that the member's values cannot make is that member's alone: he is skipped with the
// reason and the run goes on. Failed (with the error said) when the copy cannot be written.
SendEngine::Taken SendEngine::take(DeliveryLane& lane, LaneMember& hand)
{
    const bool again = !m_returned.empty();
    if (again) {
        hand = std::move(m_returned.front());
        m_returned.erase(m_returned.begin());
    } else {
        hand.fields = m_feed->current();
        hand.address = hand.fields.emailAdd();
        hand.place = m_feed->place();
        hand.claimRound = m_feed->claimRound();
    }
    CopyComposer::Copy copy;
    try {
        copy = m_composer->copyFor(hand.fields);
    } catch (const Error& error) {
        const QString reason = QStringLiteral("copy cannot be made");
        emit logLine(QStringLiteral("No copy for %1: %2").arg(hand.address, error.description()));
        if (again)
            onSkipped(hand.address, reason);
        else
            m_feed->skipCurrent(reason);
        return Taken::Skipped;
    }
    MergedCopy* file = nullptr;
    try {
        file = &lane.copyFile(MessageMerge::isTextMessage(m_header.fileName));
        file->write(copy.body);
    } catch (const Error& error) {
        if (lane.isFree())
            lane.dropCopyFile();
        if (again)
            m_returned.insert(m_returned.begin(), std::move(hand)); // back when the run rests
        emit logLine(error.description());
        emit errorRaised(error.fullText());
        return Taken::Failed;
    }
    copy.message.setBodyFile(file->path(), copy.message.bodyFormat());
    hand.message = std::move(copy.message);
    if (!again)
        m_feed->take();
    return Taken::Member;
}

// Without a delay between members, the lane's next member goes to the session right behind
// the member in hand, the end of his copy held until the copy before is recorded: the session
// begins his conversation as soon as the one before is answered, and it runs while that copy is
// recorded. The server's answers, not the engine or the database, then set the pace.
void SendEngine::sendAhead(DeliveryLane& lane)
{
    // A plan counts each copy before it goes, and its rates set a pace far below what sending
    // ahead gains.
    if (!m_pacing->noDelay() || m_planned || lane.hasAhead() || !lane.transport().isConnected())
        return;
    while (m_run == RunState::Sending && keepLeaseOrRejoin()) {
        MemberFeed::Next next;
        try {
            next = nextToSend(m_returned, *m_feed);
        } catch (const Error&) {
            return; // the lane's next turn meets it again and says it
        }
        if (next != MemberFeed::Next::Member || !loadMessageCache())
            return;
        LaneMember hand;
        const Taken taken = take(lane, hand);
        if (taken == Taken::Skipped)
            continue;
        if (taken == Taken::Failed) {
            handle(Event::Failure);
            return;
        }
        lane.sendAhead(std::move(hand));
        return;
    }
}

// The copy before the lane's member sent ahead is recorded: the member ahead ends and is the
// lane's (true), unless the run no longer sends or his claim passed to another sender
// meanwhile; then he goes back unsent.
bool SendEngine::settleAhead(DeliveryLane& lane)
{
    keepLeaseOrRejoin();
    if (m_run == RunState::Sending && lane.ahead().claimRound == m_feed->claimRound()) {
        lane.promoteAhead();
        emit memberStarted(lane.member().address); // his copy can be accepted from now on
        showLaneState();
        sendAhead(lane);
        return true;
    }
    if (m_run == RunState::Sending)
        emit logLine(QStringLiteral("Left to the other senders (this one was held up longer than "
                                    "its lease): %1")
                         .arg(lane.ahead().address));
    m_feed->putBack(lane.dropAhead().place);
    return false;
}

// Sends the lane's member, connecting first when its session is not open.
void SendEngine::transmit(DeliveryLane& lane)
{
    if (lane.transport().isConnected()) {
        beginSend(lane);
        return;
    }
    SmtpServerSettings settings;
    try {
        settings = serverSettings();
    } catch (const Error& error) {
        if (error.number() == ErrorCode::SignInExpired) {
            accountRefused(lane, error.description());
            return;
        }
        m_lastProblem = error.fullText();
        emit errorRaised(m_lastProblem);
        memberFailed(lane);
        return;
    }
    lane.connectTo(settings, AppFolder::file(QStringLiteral("emaillog.txt")));
    showLaneState();
}

void SendEngine::beginSend(DeliveryLane& lane)
{
    if (leftToOthers(lane)) {
        returnUnsent(lane);
        return;
    }
    lane.send();
    showLaneState();
    sendAhead(lane);
}

// The member in hand was not accepted: the one sent ahead behind him is abandoned unsent and
// goes again, first, on whichever lane is free next.
void SendEngine::returnAhead(DeliveryLane& lane)
{
    if (!lane.hasAhead())
        return;
    LaneMember ahead = lane.dropAhead();
    releasePlan(ahead);
    m_returned.insert(m_returned.begin(), std::move(ahead));
}

} // namespace corvane
