// The send engine hearing from its lanes: the server's answers to a connect or a message, the
// end of a retry pause, and the record of an accepted copy. Each frees the lane or gives it
// its next step.
#include "run/SendEngine.h"

#include "core/AppFolder.h"
#include "core/Error.h"
#include "core/LocalClock.h"
#include "datastore/SuppressionList.h"
#include "reports/BroadcastEvents.h"
#include "run/AnswerRules.h"
#include "run/DeliveryLane.h"
#include "run/MemberFeed.h"
#include "run/PacingPolicy.h"
#include "run/RunRecorder.h"
#include "run/SendRecord.h"
#include "run/SenderRefusal.h"
#include "transport/AccountServer.h"
#include "transport/SmtpLogLines.h"
#include "transport/SmtpResult.h"

#include <algorithm>
#include <utility>

namespace corvane {

Answer SendEngine::answerTo(AnsweredStep step, DeliveryLane& lane, int code) const
{
    Answer answer;
    answer.step = step;
    answer.stopping = m_run == RunState::Stopping || m_run == RunState::StoppingFailed;
    answer.code = code;
    answer.reply = lane.transport().lastReplyCode();
    answer.reachedServer = m_reachedServer;
    answer.skipRefused = m_policy.skipRefused;
    // A quota, a rate or a block of the account: about the sender, not the member.
    answer.aboutSender =
        code != SmtpResult::Ok &&
        SenderRefusals::classify(answer.reply, lane.transport().lastReplyText()).kind !=
            SenderRefusal::Kind::None;
    return answer;
}

void SendEngine::onConnectFinished(DeliveryLane& lane, int code)
{
    // Not a wrong password the user could type again: the provider wants its sign-in.
    const QString passwordsRefused = std::exchange(m_passwordsRefused, QString());
    const bool tokenLogin = !lane.connectedWith().bearerToken.isEmpty();
    Answer answer = answerTo(AnsweredStep::Connect, lane, code);
    answer.passwordsRefused =
        code == SmtpResult::AuthFailed && !passwordsRefused.isEmpty() && !tokenLogin;
    answer.tokenRefused = code == SmtpResult::AuthFailed && tokenLogin;
    m_lastProblem =
        answer.passwordsRefused
            ? passwordsRefused
            : SmtpResult::connectLogLine(code, lane.transport().lastReason()).value_or(QString());
    if (!m_lastProblem.isEmpty())
        emit logLine(m_lastProblem);
    const AnswerAction action = decideAnswer(answer);
    if (action == AnswerAction::BeginSend) {
        m_reachedServer = true;
        showLaneState();
    } else if (action == AnswerAction::RetryLater || action == AnswerAction::Fail) {
        lane.transport().closeConnection();
    }
    act(action, lane, code);
}

void SendEngine::onSendFinished(DeliveryLane& lane, int code)
{
    m_lastProblem =
        SmtpResult::sendLogLine(code, lane.transport().lastReason()).value_or(QString());
    if (!m_lastProblem.isEmpty())
        emit logLine(m_lastProblem);
    const Answer answer = answerTo(AnsweredStep::Send, lane, code);
    if (code != SmtpResult::Ok && !answer.aboutSender) {
        returnAhead(lane);
        if (SmtpResult::isPermanentRefusal(code, answer.reply))
            m_events->refused(lane.member().address, answer.reply);
    }
    act(decideAnswer(answer), lane, code);
}

void SendEngine::act(AnswerAction action, DeliveryLane& lane, int code)
{
    switch (action) {
    case AnswerAction::BeginSend:
        beginSend(lane);
        return;
    case AnswerAction::Record:
        memberAccepted(lane);
        return;
    case AnswerAction::HandBack:
        returnUnsent(lane);
        return;
    case AnswerAction::RetryLater:
        retryLater(lane, code);
        return;
    case AnswerAction::SuppressRefused:
        suppressRefused(lane, lane.transport().lastReplyCode());
        return;
    case AnswerAction::Fail:
        memberFailed(lane);
        return;
    case AnswerAction::RenewLogin:
        if (!renewedLogin(lane)) { // no new token to try: the login failed for good
            lane.transport().closeConnection();
            memberFailed(lane);
        }
        return;
    case AnswerAction::AccountRefused:
        accountRefused(lane, m_lastProblem);
        return;
    case AnswerAction::SenderRefused:
        senderRefused(lane, SenderRefusals::classify(lane.transport().lastReplyCode(),
                                                     lane.transport().lastReplyText()));
        return;
    }
}

void SendEngine::onRetryDue(DeliveryLane& lane)
{
    showCountdown();
    if (isSendingPhase()) {
        transmit(lane);
    } else if (m_run == RunState::Waiting) {
        // The pause ended while the plan holds the run back: the member goes once it may.
        keepForLater(lane);
        laneFreed();
    }
}

// A temporary failure: the member is tried again on a new connection after the next pause of
// the policy; when the pauses are used up it fails.
void SendEngine::retryLater(DeliveryLane& lane, int code)
{
    lane.transport().closeConnection();
    const int reply = lane.transport().lastReplyCode();
    const QString why = reply >= 400 ? QStringLiteral("the server answered %1").arg(reply)
                                     : QStringLiteral("result %1").arg(code);
    const QString address = lane.member().address;
    if (lane.retries() >= m_policy.retryPauses.size()) {
        emit logLine(
            QStringLiteral("Temporary failure for %1 (%2); no retries left.").arg(address, why));
        memberFailed(lane);
        return;
    }
    const int pause = m_policy.retryPauses.at(lane.retries());
    lane.waitToRetry(pause);
    emit logLine(QStringLiteral("Temporary failure for %1 (%2); trying again in %3 s (retry %4 "
                                "of %5).")
                     .arg(address, why)
                     .arg(pause)
                     .arg(lane.retries())
                     .arg(m_policy.retryPauses.size()));
    m_events->retried(address, why);
    if (!m_countdown->isActive())
        m_countdown->start(1000);
    showCountdown();
    showLaneState();
}

void SendEngine::showCountdown()
{
    qint64 soonest = -1;
    for (const auto& lane : m_lanes) {
        if (const qint64 left = lane->retryRemainingMs(); left >= 0)
            soonest = soonest < 0 ? left : std::min(soonest, left);
    }
    if (soonest < 0) {
        m_countdown->stop();
        emit retryCountdown(0);
        return;
    }
    // Whole seconds to the nearest: a coarse timer may report a little more than its pause
    // right after it started, which must not show as a second more.
    emit retryCountdown(int(std::max<qint64>(1, (soonest + 500) / 1000)));
}

// The server refused the recipient for good and the policy says to skip: the address is
// suppressed (hard bounce) and the run goes on.
void SendEngine::suppressRefused(DeliveryLane& lane, int reply)
{
    const QString address = lane.member().address;
    lane.transport().closeConnection(); // the next member starts on a clean connection
    try {
        Suppression entry;
        entry.address = address.trimmed();
        entry.reason = SuppressionReason::HardBounce;
        entry.date = LocalClock::now();
        entry.note = QStringLiteral("refused by the server (%1)").arg(reply);
        entry.group = m_entry.group;
        SuppressionList::add(entry);
    } catch (const Error& error) {
        m_lastProblem = error.fullText();
        emit errorRaised(m_lastProblem);
        memberFailed(lane);
        return;
    }
    m_feed->suppressNow(address);
    emit logLine(QStringLiteral("Skipped (refused, now suppressed): %1").arg(address));
    ++m_skippedThisSession;
    m_feed->markSkipped(address);
    emit memberSkipped(address, QStringLiteral("refused"));
    lane.release();
    laneFreed();
}

void SendEngine::memberAccepted(DeliveryLane& lane)
{
    const LaneMember& member = lane.member();
    ++m_sentThisSession;
    emit memberSent(member.address);
    m_events->sent(member.address);
    if (!m_feed->isShared()) {
        // Shared runs count what all senders recorded, known once this member is recorded.
        // Progress goes by the place in the list; the figure counts accepted copies only.
        m_runHighest = std::max(m_runHighest, member.place.position + 1);
        m_sentTotal = QString::number(m_recorder->countAccepted());
        emit countsChanged(m_runHighest, listCount());
    }
    lane.startRecording();
    m_recorder->record(lane);
}

void SendEngine::onRecorded(DeliveryLane& lane)
{
    if (m_feed->isShared()) {
        m_sentTotal = QString::number(m_recorder->sendRecord().sharedTotal());
        emit countsChanged(m_sentTotal.toLongLong(), listCount());
    }
    if (lane.hasAhead() && settleAhead(lane))
        return;
    lane.release();
    laneFreed();
}

void SendEngine::onRecordFailed(DeliveryLane& lane, const QString& text)
{
    returnAhead(lane);
    lane.release();
    emit errorRaised(text);
    handle(Event::Failure);
    laneFreed();
}

// The lane's member was not sent and will not be in this run: it becomes current again for
// the next Start (unless an earlier member already is), the counters show 0 (or, when
// continuing, the recorded count afresh), and the run fails once the other lanes are free.
void SendEngine::memberFailed(DeliveryLane& lane)
{
    lane.transport().closeConnection();
    m_memberFailed = true;
    m_failure = SmtpLogLines::oneLine(m_lastProblem);
    handle(Event::Failure);
    returnUnsent(lane);
}

bool SendEngine::renewedLogin(DeliveryLane& lane)
{
    const SmtpServerSettings& refused = lane.connectedWith();
    if (refused.bearerToken.isEmpty() || m_renewedTokens.contains(refused.bearerToken))
        return false;
    SmtpServerSettings settings;
    try {
        settings = AccountServer::afterRefusedToken(m_account, refused);
    } catch (const Error& error) {
        if (error.number() == ErrorCode::SignInExpired) {
            accountRefused(lane, error.description());
            return true;
        }
        return false;
    }
    m_renewedTokens.insert(settings.bearerToken);
    lane.transport().closeConnection();
    emit logLine(QStringLiteral("The server refused the sign-in's token; connecting again with "
                                "a new one."));
    lane.connectTo(settings, AppFolder::file(QStringLiteral("emaillog.txt")));
    return true;
}

void SendEngine::accountRefused(DeliveryLane& lane, const QString& message)
{
    lane.transport().closeConnection();
    emit errorRaised(message);
    handle(Event::Failure);
    returnUnsent(lane);
}

void SendEngine::returnUnsent(DeliveryLane& lane)
{
    if (!lane.isFree()) {
        LaneMember member = lane.release();
        releasePlan(member);
        m_feed->putBack(member.place);
    }
    laneFreed();
}

// Stopping: members waiting for a retry are not in flight, so they go back at once.
void SendEngine::returnWaitingMembers()
{
    for (const auto& lane : m_lanes) {
        if (lane->state() != DeliveryLane::State::WaitingToRetry)
            continue;
        LaneMember member = lane->release();
        releasePlan(member);
        m_feed->putBack(member.place);
    }
}

// A lane is free again: the run stops, fails or goes on as it stands.
void SendEngine::laneFreed()
{
    if (m_countdown->isActive())
        showCountdown();
    if (m_run == RunState::Stopping || m_run == RunState::StoppingFailed) {
        if (allFree())
            handle(Event::LanesFree);
        return;
    }
    if (!isSendingPhase())
        return;
    showLaneState();
    // One connection: the delay runs from the end of one member to the start of the next.
    if (!m_pacing->noDelay() && m_lanes.size() == 1 && m_run == RunState::Sending)
        m_paceTimer->start(m_pacing->intervalMs());
    pump();
}

} // namespace corvane
