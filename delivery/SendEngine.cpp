#include "delivery/SendEngine.h"

#include "core/AppFolder.h"
#include "core/Error.h"
#include "core/LocalClock.h"
#include "core/TextEncoding.h"
#include "delivery/CopyComposer.h"
#include "delivery/MemberCursor.h"
#include "delivery/MergedCopies.h"
#include "delivery/MessageMerge.h"
#include "delivery/SendRecord.h"
#include "delivery/SmtpResult.h"
#include "delivery/SmtpServerSettings.h"
#include "delivery/SmtpSession.h"

#include <QDateTime>
#include <QFile>

namespace corvane {
namespace {

// Recording an accepted message waits this long for another writer at each try, so the
// window stays responsive while another program commits a long transaction.
constexpr int RecordWaitMs = 200;
constexpr int RecordRetryMs = 50;

} // namespace

SendEngine::SendEngine(const EntryKey& entry, SendMode mode,
                       const MailTransportFactory& makeTransport, QObject* parent)
    : QObject(parent)
    , m_entry(entry)
    , m_mode(mode)
    , m_transport(makeTransport())
    , m_record(std::make_unique<SendRecord>(entry))
{
    m_timer.setSingleShot(true);
    m_pauseTimer.setSingleShot(true);
    m_recordTimer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SendEngine::step);
    connect(&m_pauseTimer, &QTimer::timeout, this, [this] {
        if (m_state != SendState::Pausing)
            return;
        setState(SendState::Sending);
        m_timer.start(m_pacing->intervalMs());
    });
    connect(&m_recordTimer, &QTimer::timeout, this, &SendEngine::recordAccepted);
    MailTransport* transport = m_transport.get();
    connect(transport, &MailTransport::ConnectLog, this,
            [this](const QString& text, int) { emit logLine(text); });
    connect(transport, &MailTransport::Progress, this, &SendEngine::bytesProgress);
    connect(transport, &MailTransport::connectFinished, this, &SendEngine::onConnectFinished);
    connect(transport, &MailTransport::sendFinished, this, &SendEngine::onSendFinished);
}

SendEngine::~SendEngine()
{
    m_timer.stop();
    m_pauseTimer.stop();
    m_recordTimer.stop();
    if (m_pending != Pending::None)
        m_transport->cancelTransfer();
    closeSession();
    dropCopy();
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
    m_members = std::make_unique<MemberCursor>(m_entry.list);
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

void SendEngine::start()
{
    if (!canStart() || !m_members)
        return;
    m_pacing = std::make_unique<PacingPolicy>(SendingOptionsService::read());
    m_cacheLoaded = false;
    if (!m_resuming) {
        AppFolder::tempFolder();
        QFile::remove(AppFolder::file(QStringLiteral("emaillog.txt")));
        emit statusCleared();
    }
    m_pacing->reset();
    m_resuming = true;
    setState(SendState::Sending);
    m_timer.start(m_pacing->noDelay() ? 0 : m_pacing->intervalMs());
}

void SendEngine::stop()
{
    switch (m_state) {
    case SendState::Connecting:
        // No message is in flight yet: the connect is abandoned, and its result ends the stop.
        setState(SendState::Stopping);
        m_transport->cancelTransfer();
        return;
    case SendState::Sending:
        if (m_inHand) {
            // The message in flight keeps its answer; it is recorded before the run stops.
            setState(SendState::Stopping);
            return;
        }
        finishStop();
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
    if (m_transport->isConnected())
        m_transport->closeConnection();
}

void SendEngine::finishStop()
{
    m_timer.stop();
    m_pauseTimer.stop();
    closeSession();
    m_resuming = true;
    setState(SendState::Stopped);
}

void SendEngine::complete()
{
    emit completed();
    m_resuming = false;
    setState(SendState::Completed);
}

void SendEngine::fail()
{
    m_timer.stop();
    m_pauseTimer.stop();
    closeSession();
    m_resuming = true;
    setState(SendState::Failed);
}

void SendEngine::skipRecordedMembers()
{
    if (m_mode != SendMode::Continue)
        return;
    while (!m_members->atEnd() && m_record->isSent(m_members->current().emailAdd()))
        m_members->advance();
}

void SendEngine::step()
{
    if (m_state != SendState::Sending)
        return;
    skipRecordedMembers();
    if (m_members->atEnd()) {
        complete();
        return;
    }
    if (!loadMessageCache()) {
        fail();
        return;
    }
    try {
        prepareMember();
    } catch (const Error& error) {
        emit logLine(error.description());
        emit errorRaised(error.fullText());
        fail();
        return;
    }
    transmit();
}

void SendEngine::scheduleNext()
{
    if (m_pacing->noDelay()) {
        m_timer.start(0);
        return;
    }
    const int pause = m_pacing->afterMember();
    if (pause > 0) {
        closeSession();
        setState(SendState::Pausing);
        m_pauseTimer.start(pause * 1000);
        return;
    }
    m_timer.start(m_pacing->intervalMs());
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

// Merges the current member's copy, writes it and builds its message. Throws Error when the
// copy cannot be written.
void SendEngine::prepareMember()
{
    const MemberFields member = m_members->current();
    InHand hand;
    hand.address = member.emailAdd();
    hand.index = m_members->position();
    const bool isText = MessageMerge::isTextMessage(m_header.fileName);
    const QString body = m_composer->mergeBody(m_cache, member, !isText);
    emit memberStarted(hand.address);

    hand.path = MergedCopies::write(body, isText);
    hand.message = m_composer->compose(member, hand.path, isText);
    m_inHand = std::move(hand);
}

void SendEngine::dropCopy()
{
    if (m_inHand) {
        MergedCopies::remove(m_inHand->path);
        m_inHand->path.clear();
    }
}

SmtpServerSettings SendEngine::serverSettings() const
{
    const SendingOptions options = SendingOptionsService::read();
    SmtpServerSettings settings;
    settings.host = m_account.smtp;
    settings.port = options.port;
    settings.timeoutSeconds = options.timeout;
    settings.authenticate = m_account.authentication;
    if (settings.authenticate) {
        settings.user = m_account.userName;
        settings.password = m_account.clearPassword();
    }
    return settings;
}

// Sends the member in hand, connecting first when no session is open.
void SendEngine::transmit()
{
    if (m_transport->isConnected()) {
        beginSend();
        return;
    }
    SmtpServerSettings settings;
    try {
        settings = serverSettings();
    } catch (const Error& error) {
        emit errorRaised(error.fullText());
        memberFailed();
        return;
    }
    m_transport->setLogFile(AppFolder::file(QStringLiteral("emaillog.txt")));
    m_pending = Pending::Connect;
    m_transport->beginConnect(settings); // answers later, never from inside this call
    setState(SendState::Connecting);
}

void SendEngine::beginSend()
{
    m_pending = Pending::Send;
    m_transport->beginSend(m_inHand->message);
}

void SendEngine::onConnectFinished(int code)
{
    if (m_pending != Pending::Connect)
        return;
    m_pending = Pending::None;
    if (const auto line = SmtpResult::connectLogLine(code))
        emit logLine(*line);
    if (m_state == SendState::Stopping) {
        dropCopy();
        m_inHand.reset();
        finishStop();
        return;
    }
    if (code != SmtpResult::Ok) {
        // A failed connect fails the member (the old component's send would have failed too).
        m_transport->closeConnection();
        memberFailed();
        return;
    }
    setState(SendState::Sending);
    beginSend();
}

void SendEngine::onSendFinished(int code)
{
    if (m_pending != Pending::Send)
        return;
    m_pending = Pending::None;
    dropCopy();
    if (const auto line = SmtpResult::sendLogLine(code))
        emit logLine(*line);
    if (code == SmtpResult::Ok)
        memberAccepted();
    else
        memberFailed();
}

void SendEngine::memberAccepted()
{
    const long long done = m_inHand->index + 1;
    ++m_sentThisSession;
    m_sentTotal = QString::number(done);
    emit memberSent(m_inHand->address);
    emit countsChanged(done, listCount());
    m_members->advance();
    recordAccepted();
}

// Records the member in hand; while another program holds the database the record is tried
// again from the record timer, so nothing blocks meanwhile.
void SendEngine::recordAccepted()
{
    const QString address = m_inHand->address;
    try {
        if (!m_record->tryRecordSent(address, m_inHand->index + 1, LocalClock::now(),
                                     RecordWaitMs)) {
            if (!m_waitingForDatabase) {
                m_waitingForDatabase = true;
                emit logLine(QStringLiteral("Waiting for the database (another program is "
                                            "writing to it) to record the message to %1.")
                                 .arg(address));
                emit waitingForDatabase(address);
            }
            m_recordTimer.start(RecordRetryMs);
            return;
        }
    } catch (const Error& error) {
        m_waitingForDatabase = false;
        m_inHand.reset();
        emit logLine(
            QStringLiteral("The message to %1 went out but could not be recorded.").arg(address));
        emit errorRaised(error.fullText());
        fail();
        return;
    }
    if (m_waitingForDatabase) {
        m_waitingForDatabase = false;
        emit logLine(QStringLiteral("The message to %1 is recorded.").arg(address));
    }
    m_inHand.reset();
    if (m_state == SendState::Stopping) {
        finishStop();
        return;
    }
    scheduleNext();
}

// The member in hand was not sent: it stays current for the next Start; the counters show 0
// (or, when continuing, the recorded count afresh).
void SendEngine::memberFailed()
{
    dropCopy();
    m_inHand.reset();
    emit countsChanged(0, listCount());
    emit statusCleared();
    m_sentTotal = QStringLiteral("0");
    if (m_mode == SendMode::Continue)
        resetCounts();
    emit countsChanged(m_sentTotal.toLongLong(), listCount());
    fail();
}

} // namespace corvane
