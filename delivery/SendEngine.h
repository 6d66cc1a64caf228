#pragma once

#include "broadcast/AccountService.h"
#include "broadcast/EntryService.h"
#include "delivery/PacingPolicy.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

namespace corvane {

class CopyComposer;
class MemberCursor;
class MimeMessage;
class SendRecord;
class SmtpSession;

/// How a broadcast run begins.
enum class SendMode {
    FromFirst, // send to the whole list from the first member ("sendmsg")
    Continue,  // send to every member whose address is not yet recorded for the entry
};

/// What the broadcast status window shows of the entry and its account.
struct SendHeader
{
    QString group, list, fileName, to, from, subject, sender, replyTo;
};

/// Sends one broadcast entry to every member of its list, one merged copy per member, paced by
/// the global sending options; records every success before it takes the next member; stops
/// at the first failed send with that member current for the next Start. Members are read as
/// they are walked, so lists of any size are sent with flat memory.
class SendEngine : public QObject
{
    Q_OBJECT
public:
    SendEngine(const EntryKey& entry, SendMode mode, QObject* parent = nullptr);
    ~SendEngine() override;

    /// Reads the entry, its account, the member count and the sent count. Throws Error when the
    /// entry or its account no longer exists.
    void load();

    const SendHeader& header() const { return m_header; }
    long long listCount() const;
    /// The "Sent:" figure: the 1-based position of the last member sent.
    QString sentTotal() const { return m_sentTotal; }
    long long balance() const;
    /// Members whose copy went out during this engine's life.
    long long sentThisSession() const { return m_sentThisSession; }
    bool isRunning() const { return m_running; }
    /// True when the next Start continues the current run (log and status list kept).
    bool isResuming() const { return m_resuming; }
    SmtpSession& session() { return *m_session; }

    /// Start: reads the sending options and sends until the end of the list, a Stop or a
    /// failed send.
    void start();
    /// Stop: abandons the transfer under way and closes the session; the member that was next
    /// stays current.
    void stop();
    /// Closes the mail session (block pause, end of the window).
    void closeSession();

signals:
    void runningChanged(bool running);
    /// A fresh run begins: the status list is cleared.
    void statusCleared();
    /// The address about to be sent (top line of the status list).
    void memberStarted(const QString& address);
    /// The address just sent successfully.
    void memberSent(const QString& address);
    /// The figures changed (sent, balance, members done).
    void countsChanged(long long done, long long total);
    /// One line for the delivery log.
    void logLine(const QString& line);
    void bytesProgress(qint64 complete, qint64 total);
    /// The end of the list was reached.
    void completed();
    /// The message file's name is not one the sender accepts.
    void unsupportedFile();
    /// An error to show as "Error N: description".
    void errorRaised(const QString& text);

private:
    void step();
    void scheduleNext();
    void endRun(bool finishedList);
    bool loadMessageCache();
    bool sendMember();
    bool openSession();
    bool sendOne(const MimeMessage& message);
    void skipRecordedMembers();
    void resetCounts();

    EntryKey m_entry;
    SendMode m_mode;
    SendHeader m_header;
    BroadcastEntry m_row;
    DeliveryAccount m_account;
    std::unique_ptr<SmtpSession> m_session;
    std::unique_ptr<MemberCursor> m_members;
    std::unique_ptr<SendRecord> m_record;
    std::unique_ptr<PacingPolicy> m_pacing;
    std::unique_ptr<CopyComposer> m_composer;
    QTimer m_timer;
    QTimer m_pauseTimer;
    QString m_cache;
    bool m_cacheLoaded = false;
    bool m_running = false;
    bool m_resuming = false;
    bool m_connected = false;
    QString m_sentTotal = QStringLiteral("0");
    long long m_sentThisSession = 0;
};

} // namespace corvane
