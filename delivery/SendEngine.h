#pragma once

#include "broadcast/AccountService.h"
#include "broadcast/EntryService.h"
#include "delivery/MailTransport.h"
#include "delivery/MimeMessage.h"
#include "delivery/PacingPolicy.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

namespace corvane {

class CopyComposer;
class MemberCursor;
class MimeMessage;
class SendRecord;
struct SmtpServerSettings;

/// How a broadcast run begins.
enum class SendMode {
    FromFirst, // send to the whole list from the first member ("sendmsg")
    Continue,  // send to every member whose address is not yet recorded for the entry
};

/// Where a send engine stands. Idle, Stopped, Completed and Failed are at rest (Start is
/// accepted); Connecting, Sending, Pausing and Stopping belong to a run.
enum class SendState {
    Idle,       // loaded, never started
    Connecting, // a connection for the member in hand is being opened
    Sending,    // a member's copy is in flight or being recorded, or the next member is due
    Pausing,    // a block pause: the session is closed until the pause is over
    Stopping,   // Stop was asked for; the member in hand finishes first (answer or time-out)
    Stopped,    // stopped by the user; Start continues with the next member
    Completed,  // every member was sent
    Failed,     // a send or its preparation failed; Start tries that member again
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
///
/// A state machine driven by its timers and by the transport's completion signals; no call
/// waits for the server. A message handed to the server is always seen through to its answer
/// (or time-out) and, when accepted, recorded, also when Stop comes meanwhile. When another
/// program holds the database, recording waits (waitingForDatabase) instead of failing.
class SendEngine : public QObject
{
    Q_OBJECT
public:
    /// makeTransport gives the engine its mail transport (SmtpSession::makeTransport for the
    /// real server).
    SendEngine(const EntryKey& entry, SendMode mode, const MailTransportFactory& makeTransport,
               QObject* parent = nullptr);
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
    SendState state() const { return m_state; }
    /// True while a run is under way (Connecting, Sending, Pausing or Stopping).
    bool isRunning() const;
    /// True when Start is accepted: Idle, Stopped, Completed or Failed.
    bool canStart() const;
    /// True when Stop is accepted: a run is under way and not already stopping.
    bool canStop() const;
    /// True when the next Start continues the current run (log and status list kept).
    bool isResuming() const { return m_resuming; }
    MailTransport& transport() { return *m_transport; }

    /// Start: reads the sending options and sends until the end of the list, a Stop or a
    /// failed send. Ignored unless canStart().
    void start();
    /// Stop: between members and in a block pause the run stops at once; with a member in hand
    /// the engine is Stopping until that member's answer is in (and recorded when accepted),
    /// then Stopped. A connect under way is abandoned. The member that was next stays current.
    void stop();
    /// Closes the mail session (block pause, end of the window).
    void closeSession();

signals:
    void stateChanged(SendState state);
    /// isRunning() changed.
    void runningChanged(bool running);
    /// The message to address went out, and its record waits for another program's write to
    /// the database to end.
    void waitingForDatabase(const QString& address);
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
    /// The member being sent: its copy on disk and the message that carries it.
    struct InHand
    {
        QString address;
        long long index = 0;
        QString path;
        MimeMessage message;
    };
    enum class Pending { None, Connect, Send };

    void setState(SendState state);
    void step();
    void prepareMember();
    void transmit();
    void beginSend();
    void onConnectFinished(int code);
    void onSendFinished(int code);
    void memberAccepted();
    void recordAccepted();
    void memberFailed();
    void scheduleNext();
    void finishStop();
    void complete();
    void fail();
    void dropCopy();
    bool loadMessageCache();
    SmtpServerSettings serverSettings() const;
    void skipRecordedMembers();
    void resetCounts();

    EntryKey m_entry;
    SendMode m_mode;
    SendHeader m_header;
    BroadcastEntry m_row;
    DeliveryAccount m_account;
    std::unique_ptr<MailTransport> m_transport;
    std::unique_ptr<MemberCursor> m_members;
    std::unique_ptr<SendRecord> m_record;
    std::unique_ptr<PacingPolicy> m_pacing;
    std::optional<InHand> m_inHand;
    std::unique_ptr<CopyComposer> m_composer;
    QTimer m_timer;
    QTimer m_pauseTimer;
    QTimer m_recordTimer;
    QString m_cache;
    SendState m_state = SendState::Idle;
    Pending m_pending = Pending::None;
    bool m_cacheLoaded = false;
    bool m_resuming = false;
    bool m_waitingForDatabase = false;
    QString m_sentTotal = QStringLiteral("0");
    long long m_sentThisSession = 0;
};

} // namespace corvane
