#pragma once

#include "broadcast/AccountService.h"
#include "broadcast/EntryService.h"
#include "broadcast/SendingPolicy.h"
#include "delivery/MailTransport.h"
#include "delivery/MemberCursor.h"
#include "delivery/MimeMessage.h"
#include "delivery/PacingPolicy.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

namespace corvane {

class BroadcastEvents;
class CopyComposer;
class MemberClaims;
class MimeMessage;
class SendRecord;
class SenderRegistry;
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
/// the global sending options, over one or more connections (the sending policy); records
/// every success before that connection takes its next member; stops at the first send that
/// fails for good, with that member current for the next Start. Members whose address is
/// suppressed or not an address are skipped (not sent, not recorded, counted and logged); a
/// temporary failure ("try later", a dropped connection) is tried again after the policy's
/// pauses; a recipient refused for good is, when the policy says so, suppressed and skipped.
/// Members are read as they are walked, so lists of any size are sent with flat memory.
///
/// A state machine driven by its timers and by the transports' completion signals; no call
/// waits for the server. A message handed to the server is always seen through to its answer
/// (or time-out) and, when accepted, recorded, also when Stop comes meanwhile. When another
/// program holds the database, recording waits (waitingForDatabase) instead of failing.
class SendEngine : public QObject
{
    Q_OBJECT
public:
    /// makeTransport gives the engine its mail transports, one per connection
    /// (SmtpSession::makeTransport for the real server).
    SendEngine(const EntryKey& entry, SendMode mode, const MailTransportFactory& makeTransport,
               QObject* parent = nullptr);
    ~SendEngine() override;

    /// Reads the entry, its account, the member count and the sent count. Throws Error when the
    /// entry or its account no longer exists.
    void load();

    const SendHeader& header() const { return m_header; }
    long long listCount() const;
    /// The "Sent:" figure: copies the server accepted, from the first member (the run's own)
    /// or, when continuing, with those recorded before; skipped members are not among them.
    QString sentTotal() const { return m_sentTotal; }
    long long balance() const;
    /// Members whose copy went out during this engine's life.
    long long sentThisSession() const { return m_sentThisSession; }
    /// Members skipped during this engine's life (suppressed, invalid address, refused, no copy).
    long long skippedThisSession() const { return m_skippedThisSession; }
    SendState state() const { return m_state; }
    /// True while a run is under way (Connecting, Sending, Pausing or Stopping).
    bool isRunning() const;
    /// True when Start is accepted: Idle, Stopped, Completed or Failed.
    bool canStart() const;
    /// True when Stop is accepted: a run is under way and not already stopping.
    bool canStop() const;
    /// True when the next Start continues the current run (log and status list kept).
    bool isResuming() const { return m_resuming; }
    /// The transport of the first connection.
    MailTransport& transport();
    /// How long a sender that stops renewing its claims (killed) keeps the members it holds
    /// from the other senders of the entry; renewed at a third of it. Default 60 s.
    void setLeaseSeconds(int seconds) { m_leaseSeconds = seconds; }

    /// Start: reads the sending options and policy and sends until the end of the list, a Stop
    /// or a failed send. Ignored unless canStart().
    void start();
    /// Stop: between members and in a pause the run stops at once; with members in hand the
    /// engine is Stopping until their answers are in (and recorded when accepted), then
    /// Stopped. Connects under way are abandoned. The member that was next stays current.
    void stop();
    /// Closes the mail sessions (block pause, end of the window).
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
    /// A member was skipped; reason is "suppressed", "invalid address", "refused" or "copy
    /// cannot be made" (his values cannot make a copy; the log line before says why).
    void memberSkipped(const QString& address, const QString& reason);
    /// The figures changed (sent, balance, members done).
    void countsChanged(long long done, long long total);
    /// Seconds until the next retry of a temporary failure; 0 when no retry waits.
    void retryCountdown(int seconds);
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
    /// The member a connection is sending: its copy on disk and the message that carries it.
    struct InHand
    {
        QString address;
        MemberCursor::Place place;
        MimeMessage message;
        int claimRound = 0; // m_claimRound when the member was taken
    };
    enum class Pending { None, Connect, Send };
    enum class Next { Member, End, Later };
    enum class Taken { Member, Skipped, Failed };
    struct Lane;

    bool joinRun();
    void leaveRun();
    bool othersStillSending();
    bool leaseHolds();
    bool leftToOthers(const InHand& hand);
    bool hasCopiesInFlight() const;
    void markSkipped(const QString& address);
    void addLane();
    void setLanes(int count);
    void setState(SendState state);
    void updateState();
    void onTick();
    void pump();
    void pumpMembers();
    Next nextSendable();
    void skipCurrent(const QString& reason);
    Taken take(Lane& lane);
    void transmit(Lane& lane);
    void beginSend(Lane& lane);
    void onConnectFinished(Lane& lane, int code);
    void onSendFinished(Lane& lane, int code);
    void memberAccepted(Lane& lane);
    void recordAccepted(Lane& lane);
    void retryLater(Lane& lane, int code);
    void suppressRefused(Lane& lane, int reply);
    void memberFailed(Lane& lane);
    void returnUnsent(Lane& lane);
    void noteUnsent(const MemberCursor::Place& place);
    void laneFreed(Lane& lane);
    void showCountdown();
    bool allIdle() const;
    Lane* freeLane() const;
    void finishStop();
    void complete();
    void fail();
    void comeToRest();
    void closeSessions();
    bool loadMessageCache();
    SmtpServerSettings serverSettings() const;
    void resetCounts();
    void resetCountsAfterFailure();
    bool isTaken(const QString& address);
    bool isTemporary(int code, int reply) const;

    EntryKey m_entry;
    SendMode m_mode;
    MailTransportFactory m_makeTransport;
    SendHeader m_header;
    BroadcastEntry m_row;
    DeliveryAccount m_account;
    std::vector<std::unique_ptr<Lane>> m_lanes;
    std::unique_ptr<MemberCursor> m_members;
    std::unique_ptr<SendRecord> m_record;
    std::unique_ptr<BroadcastEvents> m_events; // what the run did, for the entry's report
    std::unique_ptr<SenderRegistry> m_senders; // this run among the entry's senders
    std::unique_ptr<MemberClaims> m_claims;    // members claimed from a run shared with others
    int m_leaseSeconds = 60;
    int m_claimRound = 0;     // counts the claims lost: members taken in an earlier round go back
    bool m_rejoinDue = false; // the lease was lost: join again once the copies in flight are in
    QTimer m_waitTimer;       // the next look for members while other senders hold the rest
    bool m_saidWaiting = false;
    std::unique_ptr<PacingPolicy> m_pacing;
    SendingPolicy m_policy;
    std::unique_ptr<CopyComposer> m_composer;
    QTimer m_timer;      // the delay between members (timer mode)
    QTimer m_pauseTimer; // the pause after a block
    QTimer m_countdown;  // ticks while a retry waits
    QString m_cache;
    SendState m_state = SendState::Idle;
    bool m_cacheLoaded = false;
    bool m_resuming = false;
    bool m_pumping = false;
    bool m_due = false;          // timer mode: the next member may go
    bool m_blockPending = false; // a block is full: its pause follows once every lane is free
    int m_blockPause = 0;
    bool m_failing = false; // a send failed for good: the run ends Failed once lanes are free
    bool m_resetAfterFailure = false;
    bool m_reachedServer = false;                  // a connection of this run was made
    std::optional<MemberCursor::Place> m_resumeAt; // the earliest member that was not sent
    QSet<QString> m_taken; // continuing: addresses taken since the page was read
    long long m_takenPage = -1;
    QSet<QString> m_suppressedNow; // addresses suppressed by this run
    long long m_runHighest = 0;    // highest 1-based position sent in this run
    long long m_accepted = 0;      // the "Sent:" figure: copies the server accepted (see start)
    QString m_sentTotal = QStringLiteral("0");
    long long m_sentThisSession = 0;
    long long m_skippedThisSession = 0;
};

} // namespace corvane
