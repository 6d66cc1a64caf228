#include "delivery/SendEngine.h"

#include "core/AppFolder.h"
#include "core/Error.h"
#include "core/LocalClock.h"
#include "core/TextEncoding.h"
#include "datastore/CaseFold.h"
#include "datastore/SuppressionList.h"
#include "delivery/AccountServer.h"
#include "delivery/BroadcastEvents.h"
#include "delivery/CopyComposer.h"
#include "delivery/MemberClaims.h"
#include "delivery/MemberCursor.h"
#include "delivery/MergedCopies.h"
#include "delivery/MessageMerge.h"
#include "delivery/RecipientCheck.h"
#include "delivery/SendRecord.h"
#include "delivery/SenderRegistry.h"
#include "delivery/SmtpResult.h"
#include "delivery/SmtpServerSettings.h"
#include "delivery/SmtpSession.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>

namespace corvane {
namespace {

// Recording an accepted message waits this long for another writer at each try, so the
// window stays responsive while another program commits a long transaction.
constexpr int RecordWaitMs = 200;
constexpr int RecordRetryMs = 50;
// Members skipped one after another before the engine lets the window breathe.
constexpr int SkipsPerTurn = 512;

QString folded(const QString& address)
{
    return address.trimmed().toLower();
}

// As the suppression list compares addresses: letter case ignored in every script.
QString suppressionKey(const QString& address)
{
    return CaseFold::key(address.trimmed());
}

} // namespace

/// One connection of a run: its transport, the member it is sending and its personal copy.
struct SendEngine::Lane
{
    std::unique_ptr<MailTransport> transport;
    std::optional<InHand> hand;
    Pending pending = Pending::None;
    std::unique_ptr<MergedCopy> copy; // rewritten for each member this connection sends
    int retries = 0;                  // retries used for the member in hand
    QTimer retryTimer;                // the pause before the next retry
    QTimer recordTimer;               // the next try to record while the database is held
    bool waitingForDatabase = false;

    bool isFree() const { return !hand && pending == Pending::None; }
};

SendEngine::SendEngine(const EntryKey& entry, SendMode mode,
                       const MailTransportFactory& makeTransport, QObject* parent)
    : QObject(parent)
    , m_entry(entry)
    , m_mode(mode)
    , m_makeTransport(makeTransport)
    , m_record(std::make_unique<SendRecord>(entry))
    , m_events(std::make_unique<BroadcastEvents>(entry))
{
    m_timer.setSingleShot(true);
    m_pauseTimer.setSingleShot(true);
    m_countdown.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &SendEngine::onTick);
    connect(&m_pauseTimer, &QTimer::timeout, this, [this] {
        if (m_state != SendState::Pausing)
            return;
        m_blockPending = false;
        setState(SendState::Sending);
        m_timer.start(m_pacing->intervalMs());
    });
    connect(&m_countdown, &QTimer::timeout, this, &SendEngine::showCountdown);
    m_waitTimer.setSingleShot(true);
    connect(&m_waitTimer, &QTimer::timeout, this, &SendEngine::pump);
    addLane();
}

SendEngine::~SendEngine()
{
    m_timer.stop();
    m_pauseTimer.stop();
    m_countdown.stop();
    m_waitTimer.stop();
    for (const auto& lane : m_lanes) {
        lane->retryTimer.stop();
        lane->recordTimer.stop();
        if (lane->pending != Pending::None)
            lane->transport->cancelTransfer();
    }
    closeSessions();
}

MailTransport& SendEngine::transport()
{
    return *m_lanes.front()->transport;
}

void SendEngine::addLane()
{
    auto lane = std::make_unique<Lane>();
    Lane* l = lane.get();
    l->transport = m_makeTransport();
    l->retryTimer.setSingleShot(true);
    l->recordTimer.setSingleShot(true);
    MailTransport* transport = l->transport.get();
    connect(transport, &MailTransport::ConnectLog, this,
            [this](const QString& text, int) { emit logLine(text); });
    connect(transport, &MailTransport::Progress, this, &SendEngine::bytesProgress);
    connect(transport, &MailTransport::connectFinished, this,
            [this, l](int code) { onConnectFinished(*l, code); });
    connect(transport, &MailTransport::sendFinished, this,
            [this, l](int code) { onSendFinished(*l, code); });
    connect(&l->recordTimer, &QTimer::timeout, this, [this, l] { recordAccepted(*l); });
    connect(&l->retryTimer, &QTimer::timeout, this, [this, l] {
        showCountdown();
        if (l->hand && (m_state == SendState::Sending || m_state == SendState::Connecting))
            transmit(*l);
    });
    m_lanes.push_back(std::move(lane));
}

// At rest only: every lane is free.
void SendEngine::setLanes(int count)
{
    count = std::max(1, count);
    while (int(m_lanes.size()) < count)
        addLane();
    while (int(m_lanes.size()) > count) {
        if (m_lanes.back()->transport->isConnected())
            m_lanes.back()->transport->closeConnection();
        m_lanes.pop_back();
    }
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
    m_members = std::make_unique<MemberCursor>(
        m_entry.list, m_mode == SendMode::Continue ? std::optional(m_entry) : std::nullopt);
    m_composer = std::make_unique<CopyComposer>(m_row, m_account);
    resetCounts();
    m_cacheLoaded = false;
    MergedCopies::removeLeftovers();
}

void SendEngine::resetCounts()
{
    if (m_mode == SendMode::Continue) {
        m_sentTotal = QString::number(m_record->sentCount());
        m_resuming = true;
    } else {
        m_sentTotal = m_row.totalSent.isEmpty() ? QStringLiteral("0") : m_row.totalSent;
    }
}

long long SendEngine::listCount() const
{
    return m_members ? m_members->count() : 0;
}

long long SendEngine::balance() const
{
    return listCount() - m_sentTotal.toLongLong();
}

bool SendEngine::isRunning() const
{
    switch (m_state) {
    case SendState::Connecting:
    case SendState::Sending:
    case SendState::Pausing:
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

void SendEngine::setState(SendState state)
{
    if (state == m_state)
        return;
    const bool wasRunning = isRunning();
    m_state = state;
    emit stateChanged(state);
    if (wasRunning != isRunning())
        emit runningChanged(isRunning());
}

// Reads the message file at most once per run; start() clears the flag, so a file edited between
// runs is read again. Problems are reported by signal and a false result, not thrown.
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
        // Checks the whole text before any member's copy is made from it.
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

// With 1000 members and 40 recorded, a continuing run shows 0 of 1000, then 40 of 1000. A run from
// the first member stays at 0: resetCounts() would bring back the total stored in the entry's row.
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
    if (!canStart() || !m_members)
        return;
    m_pacing = std::make_unique<PacingPolicy>(SendingOptionsService::read());
    m_policy = SendingPolicyService::read();
    if (!joinRun())
        return;
    setLanes(m_policy.connections);
    m_cacheLoaded = false;
    if (!m_resuming) {
        AppFolder::tempFolder();
        QFile::remove(AppFolder::file(QStringLiteral("emaillog.txt")));
        emit statusCleared();
        m_accepted = 0;
    }
    // Continuing, the figure counts on from what the entry's record holds.
    if (m_mode == SendMode::Continue)
        m_accepted = m_record->sentCount();
    m_pacing->reset();
    m_resuming = true;
    m_due = false;
    m_blockPending = false;
    m_failing = false;
    m_reachedServer = false;
    m_resetAfterFailure = false;
    m_resumeAt.reset();
    m_taken.clear();
    m_takenPage = -1;
    m_runHighest = 0;
    setState(SendState::Sending);
    m_timer.start(m_pacing->noDelay() ? 0 : m_pacing->intervalMs());
}

void SendEngine::stop()
{
    switch (m_state) {
    case SendState::Connecting:
    case SendState::Sending:
        // A member waiting to be tried again is not in flight: it goes back unsent.
        for (const auto& lane : m_lanes) {
            if (lane->hand && lane->pending == Pending::None && lane->retryTimer.isActive()) {
                lane->retryTimer.stop();
                noteUnsent(lane->hand->place);
                lane->hand.reset();
            }
        }
        if (allIdle()) {
            finishStop();
            return;
        }
        // Messages in flight keep their answers and are recorded before the run stops;
        // connects are abandoned, and their results end the stop.
        setState(SendState::Stopping);
        for (const auto& lane : m_lanes) {
            if (lane->pending == Pending::Connect)
                lane->transport->cancelTransfer();
        }
        return;
    case SendState::Pausing:
        finishStop();
        return;
    default:
        return;
    }
}

void SendEngine::closeSession()
{
    closeSessions();
}

void SendEngine::closeSessions()
{
    for (const auto& lane : m_lanes) {
        if (lane->transport->isConnected())
            lane->transport->closeConnection();
    }
}

bool SendEngine::allIdle() const
{
    return std::all_of(m_lanes.begin(), m_lanes.end(),
                       [](const std::unique_ptr<Lane>& lane) { return lane->isFree(); });
}

// Copies handed to the server whose answer or record is still to come.
bool SendEngine::hasCopiesInFlight() const
{
    return std::any_of(m_lanes.begin(), m_lanes.end(), [](const std::unique_ptr<Lane>& lane) {
        return lane->hand && (lane->pending == Pending::Send || lane->waitingForDatabase);
    });
}

SendEngine::Lane* SendEngine::freeLane() const
{
    for (const auto& lane : m_lanes) {
        if (lane->isFree())
            return lane.get();
    }
    return nullptr;
}

// The engine at rest after a run: timers off, sessions closed, copies deleted, and the member
// to begin with next time current (the earliest one that went back unsent).
void SendEngine::comeToRest()
{
    m_timer.stop();
    m_pauseTimer.stop();
    m_countdown.stop();
    m_waitTimer.stop();
    emit retryCountdown(0);
    m_blockPending = false;
    closeSessions();
    for (const auto& lane : m_lanes)
        lane->copy.reset();
    if (m_resumeAt) {
        m_members->seek(*m_resumeAt);
        m_resumeAt.reset();
    }
    leaveRun();
    m_resuming = true;
}

void SendEngine::finishStop()
{
    comeToRest();
    setState(SendState::Stopped);
}

void SendEngine::complete()
{
    for (const auto& lane : m_lanes)
        lane->copy.reset();
    m_countdown.stop();
    leaveRun();
    emit completed();
    m_resuming = false;
    setState(SendState::Completed);
}

void SendEngine::fail()
{
    comeToRest();
    if (m_resetAfterFailure)
        resetCountsAfterFailure();
    setState(SendState::Failed);
}

void SendEngine::onTick()
{
    m_due = true;
    pump();
}

// Hands members to free connections while the pacing allows; ends the run when the list is
// done, or when a failure or a full block waits only for the members in flight.
void SendEngine::pump()
{
    if (m_pumping || (m_state != SendState::Sending && m_state != SendState::Connecting))
        return;
    m_pumping = true;
    pumpMembers();
    m_pumping = false;
}

void SendEngine::pumpMembers()
{
    while (!m_failing && !m_blockPending) {
        Lane* lane = freeLane();
        if (!lane || (!m_pacing->noDelay() && !m_due))
            break;
        if (!leaseHolds())
            break;
        Next next;
        try {
            next = nextSendable();
        } catch (const Error& error) {
            emit errorRaised(error.fullText());
            m_failing = true;
            break;
        }
        if (next == Next::Later) {
            QTimer::singleShot(0, this, &SendEngine::pump);
            return;
        }
        if (next == Next::End && m_claims) {
            if (othersStillSending())
                return;
            if (m_failing)
                break;
        }
        if (next == Next::End) {
            if (allIdle())
                complete();
            return;
        }
        if (!loadMessageCache()) {
            m_failing = true;
            break;
        }
        const Taken taken = take(*lane);
        if (taken == Taken::Skipped)
            continue;
        if (taken == Taken::Failed) {
            m_failing = true;
            break;
        }
        m_due = false;
        transmit(*lane);
        if (!m_pacing->noDelay()) {
            if (const int pause = m_pacing->afterMember(); pause > 0) {
                m_blockPending = true;
                m_blockPause = pause;
            } else if (m_lanes.size() > 1) {
                // Several connections: the delay runs from one member's start to the next's,
                // so the run as a whole keeps it.
                m_timer.start(m_pacing->intervalMs());
            }
        }
    }
    if (!isRunning() || m_state == SendState::Stopping || !allIdle())
        return;
    if (m_failing) {
        fail();
    } else if (m_blockPending) {
        closeSessions();
        setState(SendState::Pausing);
        m_pauseTimer.start(m_blockPause * 1000);
    }
}

bool SendEngine::isTaken(const QString& address)
{
    // Flags read with a page know of every record made before it; addresses taken since are
    // kept here (those still in flight carried over), so a repeated address goes once.
    if (m_takenPage != m_members->pageNumber()) {
        m_takenPage = m_members->pageNumber();
        m_taken.clear();
        for (const auto& lane : m_lanes) {
            if (lane->hand)
                m_taken.insert(folded(lane->hand->address));
        }
    }
    return m_taken.contains(folded(address));
}

// Moves past the members that are not to be sent: recorded already (when continuing),
// suppressed, or without a usable address.
SendEngine::Next SendEngine::nextSendable()
{
    for (int skipped = 0; !m_members->atEnd();) {
        const QString address = m_members->current().emailAdd();
        if (m_mode == SendMode::Continue && (m_members->currentRecorded() || isTaken(address))) {
            m_members->advance();
            continue;
        }
        if (!RecipientCheck::isSendable(address))
            skipCurrent(QStringLiteral("invalid address"));
        else if (m_members->currentSuppressed() ||
                 m_suppressedNow.contains(suppressionKey(address)))
            skipCurrent(QStringLiteral("suppressed"));
        else
            return Next::Member;
        if (++skipped == SkipsPerTurn)
            return Next::Later;
    }
    return Next::End;
}

void SendEngine::skipCurrent(const QString& reason)
{
    const QString address = m_members->current().emailAdd();
    const QString shown =
        address.trimmed().isEmpty()
            ? QStringLiteral("member %1 has no address").arg(m_members->position() + 1)
            : address;
    emit logLine(QStringLiteral("Skipped (%1): %2").arg(reason, shown));
    ++m_skippedThisSession;
    markSkipped(address);
    emit memberSkipped(address, reason);
    m_events->skipped(address, reason);
    m_members->advance();
}

// Merges the current member's copy into the lane's copy file and builds its message; the
// member is then the lane's and the cursor moves on. A copy that the member's values cannot
// make is that member's alone: he is skipped with the reason and the run goes on. Failed (with
// the error said) when the copy cannot be written.
SendEngine::Taken SendEngine::take(Lane& lane)
{
    const MemberFields& member = m_members->current();
    InHand hand;
    hand.address = member.emailAdd();
    hand.place = m_members->place();
    hand.claimRound = m_claimRound;
    CopyComposer::Copy copy;
    try {
        copy = m_composer->copyFor(member);
    } catch (const Error& error) {
        emit logLine(QStringLiteral("No copy for %1: %2").arg(hand.address, error.description()));
        skipCurrent(QStringLiteral("copy cannot be made"));
        return Taken::Skipped;
    }
    try {
        emit memberStarted(hand.address);
        if (!lane.copy)
            lane.copy =
                std::make_unique<MergedCopy>(MessageMerge::isTextMessage(m_header.fileName));
        lane.copy->write(copy.body);
    } catch (const Error& error) {
        lane.copy.reset();
        emit logLine(error.description());
        emit errorRaised(error.fullText());
        return Taken::Failed;
    }
    copy.message.setBodyFile(lane.copy->path(), copy.message.bodyFormat());
    hand.message = std::move(copy.message);
    if (m_mode == SendMode::Continue) {
        isTaken(hand.address); // brings the set up to the current page first
        m_taken.insert(folded(hand.address));
    }
    lane.hand = std::move(hand);
    lane.retries = 0;
    m_members->advance();
    return Taken::Member;
}

// Sends the lane's member, connecting first when its session is not open.
void SendEngine::transmit(Lane& lane)
{
    if (lane.transport->isConnected()) {
        beginSend(lane);
        return;
    }
    SmtpServerSettings settings;
    try {
        settings = serverSettings();
    } catch (const Error& error) {
        emit errorRaised(error.fullText());
        memberFailed(lane);
        return;
    }
    lane.transport->setLogFile(AppFolder::file(QStringLiteral("emaillog.txt")));
    lane.pending = Pending::Connect;
    lane.transport->beginConnect(settings); // answers later, never from inside this call
    updateState();
}

void SendEngine::beginSend(Lane& lane)
{
    if (leftToOthers(*lane.hand)) {
        returnUnsent(lane);
        return;
    }
    lane.pending = Pending::Send;
    lane.transport->beginSend(lane.hand->message);
    updateState();
}

// Connecting while connects are under way and no message is in flight; Sending otherwise.
void SendEngine::updateState()
{
    if (m_state != SendState::Sending && m_state != SendState::Connecting)
        return;
    bool connecting = false;
    bool sending = false;
    for (const auto& lane : m_lanes) {
        connecting = connecting || lane->pending == Pending::Connect;
        sending = sending || lane->pending == Pending::Send;
    }
    setState(connecting && !sending ? SendState::Connecting : SendState::Sending);
}

void SendEngine::onConnectFinished(Lane& lane, int code)
{
    if (lane.pending != Pending::Connect)
        return;
    lane.pending = Pending::None;
    if (const auto line = SmtpResult::connectLogLine(code))
        emit logLine(*line);
    if (m_state == SendState::Stopping) {
        returnUnsent(lane);
        return;
    }
    if (code != SmtpResult::Ok) {
        lane.transport->closeConnection();
        if (isTemporary(code, lane.transport->lastReplyCode()))
            retryLater(lane, code);
        else
            memberFailed(lane); // as the old component's send after a failed connect
        return;
    }
    m_reachedServer = true;
    updateState();
    beginSend(lane);
}

void SendEngine::onSendFinished(Lane& lane, int code)
{
    if (lane.pending != Pending::Send)
        return;
    lane.pending = Pending::None;
    if (const auto line = SmtpResult::sendLogLine(code))
        emit logLine(*line);
    const int reply = lane.transport->lastReplyCode();
    if (code != SmtpResult::Ok && SmtpResult::isPermanentRefusal(code, reply))
        m_events->refused(lane.hand->address, reply);
    if (code == SmtpResult::Ok)
        memberAccepted(lane);
    else if (m_policy.skipRefused && SmtpResult::isPermanentRefusal(code, reply))
        suppressRefused(lane, reply);
    else if (isTemporary(code, reply) && m_state == SendState::Stopping)
        returnUnsent(lane);
    else if (isTemporary(code, reply))
        retryLater(lane, code);
    else
        memberFailed(lane);
}

// Worth trying again after a pause: the server said "try later", the connection dropped, or
// the server that this run already reached cannot be reached now (restarted, or the network
// blinked; the session reconnects on its own and meets a closed port). Unreachable at the
// run's first connect, the server's settings are wrong, and the run stops at once.
bool SendEngine::isTemporary(int code, int reply) const
{
    return SmtpResult::isTemporary(code, reply) ||
           (m_reachedServer && SmtpResult::isUnreachable(code));
}

// A temporary failure: the member is tried again on a new connection after the next pause of
// the policy; when the pauses are used up it fails.
void SendEngine::retryLater(Lane& lane, int code)
{
    lane.transport->closeConnection();
    const int reply = lane.transport->lastReplyCode();
    const QString why = reply >= 400 ? QStringLiteral("the server answered %1").arg(reply)
                                     : QStringLiteral("result %1").arg(code);
    if (lane.retries >= m_policy.retryPauses.size()) {
        emit logLine(QStringLiteral("Temporary failure for %1 (%2); no retries left.")
                         .arg(lane.hand->address, why));
        memberFailed(lane);
        return;
    }
    const int pause = m_policy.retryPauses.at(lane.retries++);
    emit logLine(QStringLiteral("Temporary failure for %1 (%2); trying again in %3 s (retry %4 "
                                "of %5).")
                     .arg(lane.hand->address, why)
                     .arg(pause)
                     .arg(lane.retries)
                     .arg(m_policy.retryPauses.size()));
    m_events->retried(lane.hand->address, why);
    lane.retryTimer.start(pause * 1000);
    if (!m_countdown.isActive())
        m_countdown.start();
    showCountdown();
    updateState();
}

void SendEngine::showCountdown()
{
    qint64 soonest = -1;
    for (const auto& lane : m_lanes) {
        if (lane->retryTimer.isActive()) {
            const qint64 left = lane->retryTimer.remainingTime();
            soonest = soonest < 0 ? left : std::min(soonest, left);
        }
    }
    if (soonest < 0) {
        m_countdown.stop();
        emit retryCountdown(0);
        return;
    }
    // Whole seconds to the nearest: a coarse timer may report a little more than its pause
    // right after it started, which must not show as a second more.
    emit retryCountdown(int(std::max<qint64>(1, (soonest + 500) / 1000)));
}

// The server refused the recipient for good and the policy says to skip: the address is
// suppressed (hard bounce) and the run goes on.
void SendEngine::suppressRefused(Lane& lane, int reply)
{
    const QString address = lane.hand->address;
    lane.transport->closeConnection(); // the next member starts on a clean connection
    try {
        Suppression entry;
        entry.address = address.trimmed();
        entry.reason = SuppressionReason::HardBounce;
        entry.date = LocalClock::now();
        entry.note = QStringLiteral("refused by the server (%1)").arg(reply);
        entry.group = m_entry.group;
        SuppressionList::add(entry);
    } catch (const Error& error) {
        emit errorRaised(error.fullText());
        memberFailed(lane);
        return;
    }
    m_suppressedNow.insert(suppressionKey(address));
    emit logLine(QStringLiteral("Skipped (refused, now suppressed): %1").arg(address));
    ++m_skippedThisSession;
    markSkipped(address);
    emit memberSkipped(address, QStringLiteral("refused"));
    lane.hand.reset();
    laneFreed(lane);
}

void SendEngine::memberAccepted(Lane& lane)
{
    ++m_sentThisSession;
    emit memberSent(lane.hand->address);
    m_events->sent(lane.hand->address);
    if (!m_claims) {
        // Shared runs count what all senders recorded, known once this member is recorded.
        // Progress goes by the place in the list; the figure counts accepted copies only.
        m_runHighest = std::max(m_runHighest, lane.hand->place.position + 1);
        m_sentTotal = QString::number(++m_accepted);
        emit countsChanged(m_runHighest, listCount());
    }
    recordAccepted(lane);
}

// Records the lane's member; while another program holds the database the record is tried
// again from the lane's record timer, so nothing blocks meanwhile.
void SendEngine::recordAccepted(Lane& lane)
{
    const QString address = lane.hand->address;
    try {
        if (!m_record->tryRecordSent(address, m_accepted, LocalClock::now(), RecordWaitMs)) {
            if (!lane.waitingForDatabase) {
                lane.waitingForDatabase = true;
                emit logLine(QStringLiteral("Waiting for the database (another program is "
                                            "writing to it) to record the message to %1.")
                                 .arg(address));
                emit waitingForDatabase(address);
            }
            lane.recordTimer.start(RecordRetryMs);
            return;
        }
    } catch (const Error& error) {
        lane.waitingForDatabase = false;
        lane.hand.reset();
        emit logLine(
            QStringLiteral("The message to %1 went out but could not be recorded.").arg(address));
        emit errorRaised(error.fullText());
        m_failing = true;
        laneFreed(lane);
        return;
    }
    if (lane.waitingForDatabase) {
        lane.waitingForDatabase = false;
        emit logLine(QStringLiteral("The message to %1 is recorded.").arg(address));
    }
    if (m_claims && m_record->claimWasLost()) {
        emit logLine(QStringLiteral("The message to %1 went out after its claim had passed to "
                                    "another sender (this one was held up longer than its "
                                    "lease); that member may get two copies.")
                         .arg(address));
    }
    if (m_claims) {
        m_sentTotal = QString::number(m_record->sharedTotal());
        emit countsChanged(m_sentTotal.toLongLong(), listCount());
    }
    lane.hand.reset();
    laneFreed(lane);
}

// The lane's member was not sent and will not be in this run: it becomes current again for
// the next Start (unless an earlier member already is), the counters show 0 (or, when
// continuing, the recorded count afresh), and the run fails once the other lanes are free.
void SendEngine::memberFailed(Lane& lane)
{
    lane.transport->closeConnection();
    m_failing = true;
    m_resetAfterFailure = true;
    returnUnsent(lane);
}

void SendEngine::returnUnsent(Lane& lane)
{
    lane.retryTimer.stop();
    if (lane.hand) {
        noteUnsent(lane.hand->place);
        lane.hand.reset();
    }
    laneFreed(lane);
}

void SendEngine::noteUnsent(const MemberCursor::Place& place)
{
    if (!m_resumeAt || place.position < m_resumeAt->position)
        m_resumeAt = place;
}

// A lane is free again: the run stops, fails or goes on as it stands.
void SendEngine::laneFreed(Lane& lane)
{
    lane.retries = 0;
    if (m_countdown.isActive())
        showCountdown();
    if (m_state == SendState::Stopping) {
        if (allIdle()) {
            if (m_failing)
                fail();
            else
                finishStop();
        }
        return;
    }
    if (m_state != SendState::Sending && m_state != SendState::Connecting)
        return;
    updateState();
    // One connection: the delay runs from the end of one member to the start of the next.
    if (!m_pacing->noDelay() && m_lanes.size() == 1 && !m_blockPending && !m_failing)
        m_timer.start(m_pacing->intervalMs());
    pump();
}

} // namespace corvane
