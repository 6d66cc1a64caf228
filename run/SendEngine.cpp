// The send engine: its run states and their one place of change, setting a run up, and coming
// to rest after it.
#include "run/SendEngine.h"

#include "broadcast/PlanLedger.h"
#include "compose/CopyComposer.h"
#include "compose/MergedCopies.h"
#include "compose/MessageMerge.h"
#include "core/AppFolder.h"
#include "core/Error.h"
#include "core/TextEncoding.h"
#include "reports/BroadcastEvents.h"
#include "run/DeliveryLane.h"
#include "run/MemberFeed.h"
#include "run/PacingPolicy.h"
#include "run/RunRecorder.h"
#include "run/SendRecord.h"
#include "run/SenderRegistry.h"
#include "transport/AccountServer.h"
#include "transport/PasswordRefusal.h"
#include "transport/SmtpServerSettings.h"

#include <QFile>

#include <algorithm>

namespace corvane {

SendEngine::SendEngine(const EntryKey& entry, SendMode mode,
                       const MailTransportFactory& makeTransport, SendClock& clock, QObject* parent)
    : QObject(parent)
    , m_entry(entry)
    , m_mode(mode)
    , m_makeTransport(makeTransport)
    , m_clock(clock)
    , m_recorder(std::make_unique<RunRecorder>(entry, clock))
    , m_events(std::make_unique<BroadcastEvents>(entry))
    , m_paceTimer(clock.makeTimer())
    , m_pauseTimer(clock.makeTimer())
    , m_countdown(clock.makeTimer())
    , m_waitTimer(clock.makeTimer())
    , m_planTimer(clock.makeTimer())
{
    connect(m_paceTimer.get(), &ClockTimer::timeout, this, &SendEngine::pump);
    connect(m_pauseTimer.get(), &ClockTimer::timeout, this, [this] { handle(Event::PauseOver); });
    connect(m_countdown.get(), &ClockTimer::timeout, this, [this] {
        m_countdown->start(1000);
        showCountdown();
    });
    connect(m_waitTimer.get(), &ClockTimer::timeout, this, &SendEngine::pump);
    connect(m_planTimer.get(), &ClockTimer::timeout, this, [this] {
        handle(Event::WaitOver);
        pump();
    });
    connect(m_recorder.get(), &RunRecorder::logLine, this, &SendEngine::logLine);
    connect(m_recorder.get(), &RunRecorder::waitingForDatabase, this,
            &SendEngine::waitingForDatabase);
    connect(m_recorder.get(), &RunRecorder::recorded, this,
            [this](DeliveryLane* lane) { onRecorded(*lane); });
    connect(m_recorder.get(), &RunRecorder::recordFailed, this,
            [this](DeliveryLane* lane, const QString& text) { onRecordFailed(*lane, text); });
    addLane();
}

SendEngine::~SendEngine()
{
    m_paceTimer->stop();
    m_pauseTimer->stop();
    m_countdown->stop();
    m_waitTimer->stop();
    m_planTimer->stop();
    for (const auto& lane : m_lanes)
        lane->cancel();
    closeSessions();
}

// --- The run state: every change of it is made here ------------------------------------------

void SendEngine::handle(Event event)
{
    switch (m_run) {
    case RunState::Idle:
    case RunState::Stopped:
    case RunState::Completed:
    case RunState::Failed:
        if (event == Event::Started)
            enter(RunState::Sending);
        return;
    case RunState::Sending:
    case RunState::EndingBlock:
    case RunState::Failing:
        switch (event) {
        case Event::StopAsked:
            // A member waiting to be tried again is not in flight: it goes back unsent.
            // Messages in flight keep their answers and are recorded before the run stops;
            // connects are abandoned, and their results end the stop.
            returnWaitingMembers();
            if (allFree()) {
                comeToRest();
                enter(RunState::Stopped);
                return;
            }
            enter(m_run == RunState::Failing ? RunState::StoppingFailed : RunState::Stopping);
            for (const auto& lane : m_lanes) {
                if (lane->state() == DeliveryLane::State::Connecting)
                    lane->cancel();
            }
            return;
        case Event::Failure:
            enter(RunState::Failing);
            return;
        case Event::BlockFull:
            if (m_run == RunState::Sending)
                enter(RunState::EndingBlock);
            return;
        case Event::PlanHolds:
            // Ending a block or failing, the run pauses or stops anyway; the plan is asked
            // again before the next member.
            if (m_run != RunState::Sending)
                return;
            // Members waiting to retry go again, first, once the wait is over.
            keepRetriesForLater();
            enter(RunState::Waiting);
            m_planTimer->start(std::max<qint64>(0, m_clock.wallTime().msecsTo(m_waitUntil)));
            return;
        case Event::ListDone:
            if (m_run == RunState::Sending)
                complete();
            return;
        case Event::LanesFree:
            if (m_run == RunState::Failing) {
                fail();
            } else if (m_run == RunState::EndingBlock) {
                closeSessions();
                enter(RunState::Pausing);
                m_pauseTimer->start(qint64(m_blockPause) * 1000);
            }
            return;
        case Event::Started:
        case Event::PauseOver:
        case Event::WaitOver:
            return;
        }
        return;
    case RunState::Waiting:
        switch (event) {
        case Event::WaitOver:
            enter(RunState::Sending);
            return;
        case Event::PlanHolds: // the wait grew longer
            m_planTimer->start(std::max<qint64>(0, m_clock.wallTime().msecsTo(m_waitUntil)));
            return;
        case Event::StopAsked:
            m_planTimer->stop();
            if (allFree()) {
                comeToRest();
                enter(RunState::Stopped);
                return;
            }
            enter(RunState::Stopping);
            for (const auto& lane : m_lanes) {
                if (lane->state() == DeliveryLane::State::Connecting)
                    lane->cancel();
            }
            return;
        case Event::Failure:
            // A copy still in flight failed, or the server refused the account: the run fails
            // once the lanes are free (laneFreed).
            m_planTimer->stop();
            enter(RunState::Failing);
            return;
        case Event::Started:
        case Event::BlockFull:
        case Event::PauseOver:
        case Event::ListDone:
        case Event::LanesFree:
            return;
        }
        return;
    case RunState::Pausing:
        if (event == Event::PauseOver) {
            enter(RunState::Sending);
            m_paceTimer->start(m_pacing->intervalMs());
        } else if (event == Event::StopAsked) {
            comeToRest();
            enter(RunState::Stopped);
        }
        return;
    case RunState::Stopping:
    case RunState::StoppingFailed:
        if (event == Event::Failure) {
            enter(RunState::StoppingFailed);
        } else if (event == Event::LanesFree) {
            if (m_run == RunState::StoppingFailed) {
                fail();
            } else {
                comeToRest();
                enter(RunState::Stopped);
            }
        }
        return;
    }
}

// Sets the run state and shows it: Connecting, Sending, Pausing, Stopping or the state at rest.
void SendEngine::enter(RunState run)
{
    const bool wasSending = isSendingPhase();
    m_run = run;
    SendState shown = m_state;
    switch (run) {
    case RunState::Idle:
        shown = SendState::Idle;
        break;
    case RunState::Stopped:
        shown = SendState::Stopped;
        break;
    case RunState::Completed:
        shown = SendState::Completed;
        break;
    case RunState::Failed:
        shown = SendState::Failed;
        break;
    case RunState::Sending:
    case RunState::EndingBlock:
    case RunState::Failing:
        // The lanes tell Connecting from Sending; within a run they keep the state shown.
        if (!wasSending)
            shown = SendState::Sending;
        break;
    case RunState::Pausing:
        shown = SendState::Pausing;
        break;
    case RunState::Waiting:
        shown = SendState::Waiting;
        break;
    case RunState::Stopping:
    case RunState::StoppingFailed:
        shown = SendState::Stopping;
        break;
    }
    if (shown == m_state)
        return;
    const bool wasRunning = isRunning();
    m_state = shown;
    emit stateChanged(shown);
    if (wasRunning != isRunning())
        emit runningChanged(isRunning());
}

bool SendEngine::isSendingPhase() const
{
    return m_run == RunState::Sending || m_run == RunState::EndingBlock ||
           m_run == RunState::Failing;
}

// Connecting while connects are under way and no message is in flight; Sending otherwise.
void SendEngine::showLaneState()
{
    if (!isSendingPhase())
        return;
    bool connecting = false;
    bool sending = false;
    for (const auto& lane : m_lanes) {
        connecting = connecting || lane->state() == DeliveryLane::State::Connecting;
        sending = sending || lane->state() == DeliveryLane::State::Sending;
    }
    const SendState shown = connecting && !sending ? SendState::Connecting : SendState::Sending;
    if (shown == m_state)
        return;
    m_state = shown;
    emit stateChanged(shown);
}

bool SendEngine::isRunning() const
{
    switch (m_state) {
    case SendState::Connecting:
    case SendState::Sending:
    case SendState::Pausing:
    case SendState::Waiting:
    case SendState::Stopping:
        return true;
    default:
        return false;
    }
}

bool SendEngine::canStart() const
{
    return !isRunning();
}

bool SendEngine::canStop() const
{
    return isRunning() && m_state != SendState::Stopping;
}

// The engine at rest after a run: timers off, sessions closed, copies deleted, and the member
// to begin with next time current (the earliest one that went back unsent).
void SendEngine::comeToRest()
{
    m_paceTimer->stop();
    m_pauseTimer->stop();
    m_countdown->stop();
    m_waitTimer->stop();
    m_planTimer->stop();
    emit retryCountdown(0);
    closeSessions();
    for (const auto& lane : m_lanes)
        lane->dropCopyFile();
    for (LaneMember& member : m_returned) {
        releasePlan(member);
        m_feed->putBack(member.place);
    }
    m_returned.clear();
    for (const DeferredMember& deferred : m_deferred)
        m_feed->putBack(deferred.member.place);
    m_deferred.clear();
    m_feed->rewindToUnsent();
    leaveRun();
    m_resuming = true;
}

void SendEngine::complete()
{
    for (const auto& lane : m_lanes)
        lane->dropCopyFile();
    m_countdown->stop();
    leaveRun();
    emit completed();
    m_resuming = false;
    enter(RunState::Completed);
}

void SendEngine::fail()
{
    comeToRest();
    if (m_memberFailed)
        resetCountsAfterFailure();
    enter(RunState::Failed);
}

// --- Setting up -----------------------------------------------------------------------------

MailTransport& SendEngine::transport()
{
    return m_lanes.front()->transport();
}

void SendEngine::addLane()
{
    auto lane = std::make_unique<DeliveryLane>(m_makeTransport(), m_clock);
    DeliveryLane* l = lane.get();
    connect(&l->transport(), &MailTransport::ConnectLog, this, [this](const QString& text, int) {
        if (const auto refusal = PasswordRefusal::messageFor(text))
            m_passwordsRefused = *refusal;
        emit logLine(text);
    });
    connect(&l->transport(), &MailTransport::Progress, this, &SendEngine::bytesProgress);
    connect(l, &DeliveryLane::connectFinished, this,
            [this, l](int code) { onConnectFinished(*l, code); });
    connect(l, &DeliveryLane::sendFinished, this,
            [this, l](int code) { onSendFinished(*l, code); });
    connect(l, &DeliveryLane::retryDue, this, [this, l] { onRetryDue(*l); });
    m_lanes.push_back(std::move(lane));
}

// At rest only: every lane is free.
void SendEngine::setLanes(int count)
{
    count = std::max(1, count);
    while (int(m_lanes.size()) < count)
        addLane();
    while (int(m_lanes.size()) > count) {
        m_lanes.back()->close();
        m_lanes.pop_back();
    }
    m_recorder->setConnections(count);
}

void SendEngine::load()
{
    if (!EntryService::find(m_entry, m_row) || m_row.isListRow()) {
        throw Error(ErrorCode::InvalidArgument,
                    QStringLiteral("The broadcast entry %1 / %2 / %3 no longer exists.")
                        .arg(m_entry.group, m_entry.list, m_entry.message));
    }
    const std::optional<DeliveryAccount> account = AccountService::find(m_row.deliveryAccount);
    if (!account) {
        throw Error(ErrorCode::InvalidArgument,
                    QStringLiteral("The broadcast delivery account %1 no longer exists.")
                        .arg(m_row.deliveryAccount));
    }
    m_account = *account;
    m_header = {m_row.group,      m_row.list,    m_row.filename, m_row.to,
                m_row.originator, m_row.subject, m_account.from, m_account.reply};
    m_feed = std::make_unique<MemberFeed>(m_entry, m_mode == SendMode::Continue, [this] {
        QStringList held;
        for (const auto& lane : m_lanes) {
            if (!lane->isFree())
                held << lane->member().address;
        }
        return held;
    });
    connect(m_feed.get(), &MemberFeed::logLine, this, &SendEngine::logLine);
    connect(m_feed.get(), &MemberFeed::skipped, this, &SendEngine::onSkipped);
    m_composer = std::make_unique<CopyComposer>(m_row, m_account);
    resetCounts();
    m_cacheLoaded = false;
    MergedCopies::removeLeftovers();
}

void SendEngine::resetCounts()
{
    if (m_mode == SendMode::Continue) {
        m_sentTotal = QString::number(m_recorder->sendRecord().sentCount());
        m_resuming = true;
    } else {
        m_sentTotal = m_row.totalSent.isEmpty() ? QStringLiteral("0") : m_row.totalSent;
    }
}

long long SendEngine::listCount() const
{
    return m_feed ? m_feed->count() : 0;
}

long long SendEngine::balance() const
{
    // A list that lost members after they were sent to holds fewer than were sent.
    return std::max(0LL, listCount() - m_sentTotal.toLongLong());
}

bool SendEngine::loadMessageCache()
{
    if (m_cacheLoaded)
        return true;
    m_cacheLoaded = true;
    if (!MessageMerge::isSupportedFile(m_header.fileName)) {
        emit unsupportedFile();
        return false;
    }
    QFile file(m_header.fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        emit errorRaised(
            Error(ErrorCode::FileNotFound, QStringLiteral("The message file %1 cannot be read: %2")
                                               .arg(m_header.fileName, file.errorString()))
                .fullText());
        return false;
    }
    m_cache = TextEncoding::decodeFileText(file.readAll());
    try {
        m_composer->checkBeforeRun(m_cache);
    } catch (const Error& error) {
        emit errorRaised(error.fullText());
        return false;
    }
    return true;
}

SmtpServerSettings SendEngine::serverSettings() const
{
    return AccountServer::settingsFor(m_account);
}

void SendEngine::resetCountsAfterFailure()
{
    emit countsChanged(0, listCount());
    emit statusCleared();
    m_sentTotal = QStringLiteral("0");
    if (m_mode == SendMode::Continue)
        resetCounts();
    emit countsChanged(m_sentTotal.toLongLong(), listCount());
}

void SendEngine::start()
{
    if (!canStart() || !m_feed)
        return;
    m_pacing = std::make_unique<PacingPolicy>(SendingOptionsService::read());
    m_policy = SendingPolicyService::read();
    m_plan = SendingPlans::read(m_account.name);
    m_planned = m_plan.hasLimits();
    if (m_planned && !m_ledger)
        m_ledger = std::make_unique<PlanLedger>();
    m_waitUntil = QDateTime();
    m_waitText.clear();
    if (!joinRun())
        return;
    setLanes(m_policy.connections);
    m_cacheLoaded = false;
    if (!m_resuming) {
        AppFolder::tempFolder();
        QFile::remove(AppFolder::file(QStringLiteral("emaillog.txt")));
        emit statusCleared();
        m_recorder->setAccepted(0);
    }
    // Continuing, the figure counts on from what the entry's record holds.
    if (m_mode == SendMode::Continue)
        m_recorder->setAccepted(m_recorder->sendRecord().sentCount());
    m_pacing->reset();
    m_resuming = true;
    m_memberFailed = false;
    m_failure.clear();
    m_reachedServer = false;
    m_feed->beginRun();
    m_runHighest = 0;
    handle(Event::Started);
    m_paceTimer->start(m_pacing->noDelay() ? 0 : m_pacing->intervalMs());
}

void SendEngine::stop()
{
    handle(Event::StopAsked);
}

void SendEngine::closeSession()
{
    closeSessions();
}

void SendEngine::closeSessions()
{
    for (const auto& lane : m_lanes)
        lane->close();
}

bool SendEngine::allFree() const
{
    return std::all_of(m_lanes.begin(), m_lanes.end(),
                       [](const std::unique_ptr<DeliveryLane>& lane) { return lane->isFree(); });
}

// Copies handed to the server whose answer or record is still to come.
bool SendEngine::hasCopiesInFlight() const
{
    return std::any_of(
        m_lanes.begin(), m_lanes.end(),
        [](const std::unique_ptr<DeliveryLane>& lane) { return lane->hasCopyInFlight(); });
}

DeliveryLane* SendEngine::freeLane() const
{
    for (const auto& lane : m_lanes) {
        if (lane->isFree())
            return lane.get();
    }
    return nullptr;
}

} // namespace corvane
