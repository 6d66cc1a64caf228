#include "delivery/SendEngine.h"

#include "core/AppFolder.h"
#include "core/Error.h"
#include "core/LocalClock.h"
#include "core/TextEncoding.h"
#include "delivery/MemberCursor.h"
#include "delivery/MergedCopies.h"
#include "delivery/MessageMerge.h"
#include "delivery/MimeMessage.h"
#include "delivery/SendRecord.h"
#include "delivery/SmtpResult.h"
#include "delivery/SmtpSession.h"

#include <QDateTime>
#include <QFile>

namespace corvane {

SendEngine::SendEngine(const EntryKey& entry, SendMode mode, QObject* parent)
    : QObject(parent)
    , m_entry(entry)
    , m_mode(mode)
    , m_session(std::make_unique<SmtpSession>())
    , m_record(std::make_unique<SendRecord>(entry))
{
    m_timer.setSingleShot(true);
    m_pauseTimer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SendEngine::step);
    connect(&m_pauseTimer, &QTimer::timeout, this, [this] {
        if (m_running)
            m_timer.start(m_pacing->intervalMs());
    });
    connect(m_session.get(), &SmtpSession::ConnectLog, this,
            [this](const QString& text, int) { emit logLine(text); });
    connect(m_session.get(), &SmtpSession::Progress, this, &SendEngine::bytesProgress);
}

SendEngine::~SendEngine()
{
    m_timer.stop();
    m_pauseTimer.stop();
    closeSession();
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

void SendEngine::start()
{
    if (m_running || !m_members)
        return;
    m_pacing = std::make_unique<PacingPolicy>(SendingOptionsService::read());
    m_cacheLoaded = false;
    m_running = true;
    emit runningChanged(true);
    if (!m_resuming) {
        AppFolder::tempFolder();
        QFile::remove(AppFolder::file(QStringLiteral("emaillog.txt")));
        emit statusCleared();
    }
    m_pacing->reset();
    m_resuming = true;
    if (m_pacing->noDelay())
        QTimer::singleShot(0, this, &SendEngine::step);
    else
        m_timer.start(m_pacing->intervalMs());
}

void SendEngine::stop()
{
    const bool wasRunning = m_running;
    m_running = false;
    m_resuming = true;
    m_pauseTimer.stop();
    m_session->CancelTransfer();
    closeSession();
    if (wasRunning)
        emit runningChanged(false);
}

void SendEngine::closeSession()
{
    if (m_connected || m_session->isConnected())
        m_session->CloseConnection(0);
    m_connected = false;
}

void SendEngine::endRun(bool finishedList)
{
    if (finishedList)
        emit completed();
    const bool wasRunning = m_running;
    m_running = false;
    m_resuming = false;
    if (wasRunning)
        emit runningChanged(false);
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
    if (!m_running) {
        endRun(false);
        return;
    }
    skipRecordedMembers();
    if (m_members->atEnd()) {
        endRun(true);
        return;
    }
    if (!loadMessageCache()) {
        stop();
        return;
    }
    if (!sendMember())
        return;
    scheduleNext();
}

void SendEngine::scheduleNext()
{
    if (!m_running)
        return;
    if (m_pacing->noDelay()) {
        QTimer::singleShot(0, this, &SendEngine::step);
        return;
    }
    const int pause = m_pacing->afterMember();
    if (pause > 0) {
        closeSession();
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
    return true;
}

// Merges, sends and records the current member. Returns false when the run stopped.
bool SendEngine::sendMember()
{
    const MemberFields member = m_members->current();
    const long long index = m_members->position();
    const bool isText = MessageMerge::isTextMessage(m_header.fileName);
    const QString body = MessageMerge::mergeBody(m_cache, member, !isText);
    const QString subject = MessageMerge::mergeHeader(m_header.subject, member);
    emit memberStarted(member.emailAdd());

    const QString path = MergedCopies::write(
        MessageMerge::mergedCopyName(m_members->currentListId(), index, isText), body);
    const QString displayName = member.firstName() + QLatin1Char(' ') + member.lastName();
    const bool ok =
        !path.isEmpty() && sendOne(path, isText, displayName, member.emailAdd(), subject);
    MergedCopies::remove(path);

    if (!ok) {
        emit countsChanged(0, listCount());
        emit statusCleared();
        stop();
        m_sentTotal = QStringLiteral("0");
        if (m_mode == SendMode::Continue)
            resetCounts();
        emit countsChanged(m_sentTotal.toLongLong(), listCount());
        return false;
    }
    ++m_sentThisSession;
    m_sentTotal = QString::number(index + 1);
    emit memberSent(member.emailAdd());
    emit countsChanged(index + 1, listCount());
    m_members->advance();
    try {
        m_record->recordSent(member.emailAdd(), index + 1, LocalClock::now());
    } catch (const Error& error) {
        emit logLine(QStringLiteral("The message to %1 went out but could not be recorded.")
                         .arg(member.emailAdd()));
        stop();
        emit errorRaised(error.fullText());
        return false;
    }
    return true;
}

bool SendEngine::openSession()
{
    if (m_connected)
        return true;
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
    m_session->SetLogFile(AppFolder::file(QStringLiteral("emaillog.txt")));
    const int code = m_session->connectTo(settings);
    if (const auto line = SmtpResult::connectLogLine(code))
        emit logLine(*line);
    m_connected = code == SmtpResult::Ok;
    if (!m_connected)
        m_session->CloseConnection(0);
    return m_connected;
}

bool SendEngine::sendOne(const QString& path, bool isText, const QString& displayName,
                         const QString& address, const QString& subject)
{
    try {
        openSession();
    } catch (const Error& error) {
        emit errorRaised(error.fullText());
        return false;
    }
    MimeMessage message;
    message.setSender(m_header.from, m_header.sender);
    message.setReplyTo(m_header.replyTo);
    message.setSubject(subject);
    message.setRecipient(displayName, address);
    for (const QString& attachment : m_row.attachment.split(QStringLiteral("\r\n"))) {
        if (!attachment.isEmpty())
            message.addAttachment(attachment);
    }
    message.setBodyFile(path, isText ? MimeMessage::BodyFormat::PlainText
                                     : MimeMessage::BodyFormat::Html);
    const int code = m_session->send(message);
    if (const auto line = SmtpResult::sendLogLine(code))
        emit logLine(*line);
    return code == SmtpResult::Ok;
}

} // namespace corvane
