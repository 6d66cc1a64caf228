#pragma once

#include "broadcast/AccountService.h"
#include "broadcast/EntryService.h"
#include "broadcast/PlanRules.h"
#include "broadcast/SendingPlan.h"
#include "broadcast/SendingPolicy.h"
#include "run/AnswerRules.h"
#include "run/SendClock.h"
#include "transport/MailTransport.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <vector>

namespace corvane {

class BroadcastEvents;
class CopyComposer;
class DeliveryLane;
struct DeferredMember;
struct LaneMember;
class MemberFeed;
class PacingPolicy;
class PlanLedger;
struct SenderRefusal;
class RunRecorder;
class SenderRegistry;
struct SmtpServerSettings;

/// How a broadcast run begins.
enum class SendMode {
    FromFirst, // send to the whole list from the first member ("sendmsg")
    Continue,  // send to every member whose address is not yet recorded for the entry
};

/// Where a send engine stands. Idle, Stopped, Completed and Failed are at rest (Start is
/// accepted); Connecting, Sending, Pausing, Waiting and Stopping belong to a run.
enum class SendState {
    Idle,       // loaded, never started
    Connecting, // a connection for the member in hand is being opened
    Sending,    // a member's copy is in flight or being recorded, or the next member is due
    Pausing,    // a block pause: the session is closed until the pause is over
    Waiting,    // the account's sending plan (or its server) holds the run back until a moment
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
///
/// The work is shared out: a MemberFeed says which member goes next, a DeliveryLane per
/// connection carries one member to the server, a RunRecorder records what was accepted; the
/// engine decides, and every change of its run state is made in handle().
class SendEngine : public QObject
{
    Q_OBJECT
public:
    /// makeTransport gives the engine its mail transports, one per connection
    /// (SmtpSession::makeTransport for the real server); clock times its pauses and retries.
    SendEngine(const EntryKey& entry, SendMode mode, const MailTransportFactory& makeTransport,
               SendClock& clock = SendClock::system(), QObject* parent = nullptr);
    ~SendEngine() override;

    /// Reads the entry, its account, the member count and the sent count. Throws Error when the
    /// entry or its account no longer exists.
    void load();

    const SendHeader& header() const { return m_header; }
    long long listCount() const;
    /// The "Sent:" figure: copies the server accepted, from the first member (the run's own)
    /// or, when continuing, with those recorded before; skipped members are not among them.
    QString sentTotal() const { return m_sentTotal; }
    /// The log line of the member that failed for good in the last run, the server's reply or
    /// the reason with it; "" while none has.
    const QString& failure() const { return m_failure; }
    long long balance() const;
    /// Members whose copy went out during this engine's life.
    long long sentThisSession() const { return m_sentThisSession; }
    /// Members skipped during this engine's life (suppressed, invalid address, refused, no copy).
    long long skippedThisSession() const { return m_skippedThisSession; }
    SendState state() const { return m_state; }
    /// The name of the entry's delivery account (after load()).
    const QString& accountName() const { return m_account.name; }
    /// The account's sending plan as the run read it at Start.
    const SendingPlan& plan() const { return m_plan; }
    /// While Waiting: the moment sending resumes (UTC), and what the run waits for ("Waiting:
    /// the daily quota of Microsoft 365 (10,000) is used; sending resumes on Tue 09:14").
    const QDateTime& waitingUntil() const { return m_waitUntil; }
    const QString& waitingText() const { return m_waitText; }
    /// True while a run is under way (Connecting, Sending, Pausing, Waiting or Stopping).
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
    /// the database to end; or the copy of address waits for it to be counted against the
    /// account's sending plan.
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
    /// Bytes of the current message handed to the server so far, of bytesTotal.
    void bytesProgress(qint64 bytesSent, qint64 bytesTotal);
    /// The run waits (its sending plan, or a refusal of the server about the account) until
    /// the moment given (UTC); text says what for and until when. Comes again when the wait
    /// grows longer.
    void planWaiting(const QString& text, const QDateTime& until);
    /// The end of the list was reached.
    void completed();
    /// The message file's name is not one the sender accepts.
    void unsupportedFile();
    /// An error to show as "Error N: description".
    void errorRaised(const QString& text);

private:
    /// Where a run stands. At rest the run is Idle, Stopped, Completed or Failed (as state()).
    /// While Sending, EndingBlock or Failing, state() is Connecting or Sending as the lanes are.
    enum class RunState {
        Idle,
        Stopped,
        Completed,
        Failed,
        Sending,        // members go out as the pacing and the free lanes allow
        EndingBlock,    // a block is full: its pause begins once every lane is free
        Pausing,        // the block pause; the sessions are closed
        Waiting,        // the plan holds the next member back until m_waitUntil
        Failing,        // a member or the run failed for good: Failed once every lane is free
        Stopping,       // Stop was asked for: Stopped once every lane is free
        StoppingFailed, // as Stopping, but a member failed meanwhile: Failed once lanes are free
    };
    /// What moves the run from one state to another.
    enum class Event {
        Started,   // start() has read the options and joined the entry's senders
        StopAsked, // stop()
        BlockFull, // the member just handed over is the last of a block
        PauseOver, // the block pause timer ran out
        ListDone,  // no member is left to send and every lane is free
        Failure,   // a member was not sent, or the run cannot go on
        LanesFree, // every lane is free
        PlanHolds, // the plan or the server says the next member may not go before a moment
        WaitOver,  // that moment has come
    };
    enum class Taken { Member, Skipped, Failed };

    void handle(Event event);
    void enter(RunState run);
    bool isSendingPhase() const;
    void showLaneState();
    void comeToRest();
    void complete();
    void fail();

    bool joinRun();
    void leaveRun();
    bool othersStillSending();
    bool keepLeaseOrRejoin();
    bool leftToOthers(const DeliveryLane& lane);
    bool hasCopiesInFlight() const;
    void addLane();
    void setLanes(int count);
    void pump();
    void pumpMembers();
    bool paceAllows() const;
    enum class PlanAnswer { Go, Wait, Busy, Failed };
    PlanAnswer reserveForPlan(LaneMember& hand, PlanVerdict& verdict);
    void releasePlan(LaneMember& member);
    void keepForLater(DeliveryLane& lane);
    void keepRetriesForLater();
    void waitUntil(const PlanVerdict& verdict);
    bool defer(LaneMember& hand, const PlanVerdict& verdict);
    void takeDueDeferred();
    bool waitForDeferred();
    void senderRefused(DeliveryLane& lane, const SenderRefusal& refusal);
    void onSkipped(const QString& address, const QString& reason);
    Taken take(DeliveryLane& lane, LaneMember& hand);
    void sendAhead(DeliveryLane& lane);
    bool settleAhead(DeliveryLane& lane);
    void returnAhead(DeliveryLane& lane);
    void transmit(DeliveryLane& lane);
    void beginSend(DeliveryLane& lane);
    Answer answerTo(AnsweredStep step, DeliveryLane& lane, int code) const;
    void act(AnswerAction action, DeliveryLane& lane, int code);
    void onConnectFinished(DeliveryLane& lane, int code);
    void onSendFinished(DeliveryLane& lane, int code);
    void onRetryDue(DeliveryLane& lane);
    void memberAccepted(DeliveryLane& lane);
    void onRecorded(DeliveryLane& lane);
    void onRecordFailed(DeliveryLane& lane, const QString& text);
    void retryLater(DeliveryLane& lane, int code);
    void suppressRefused(DeliveryLane& lane, int reply);
    void memberFailed(DeliveryLane& lane);
    /// The server refused the lane's OAuth token: true when it connects again with a new one
    /// (once per token), false when the refusal stands.
    bool renewedLogin(DeliveryLane& lane);
    /// The account cannot send (its sign-in is over, or its server takes no passwords): the
    /// run stops with the message, and the member in hand goes back unsent, not failed.
    void accountRefused(DeliveryLane& lane, const QString& message);
    void returnUnsent(DeliveryLane& lane);
    void returnWaitingMembers();
    void laneFreed();
    void showCountdown();
    bool allFree() const;
    DeliveryLane* freeLane() const;
    void closeSessions();
    bool loadMessageCache();
    SmtpServerSettings serverSettings() const;
    void resetCounts();
    void resetCountsAfterFailure();

    EntryKey m_entry;
    SendMode m_mode;
    MailTransportFactory m_makeTransport;
    SendClock& m_clock;
    SendHeader m_header;
    BroadcastEntry m_row;
    DeliveryAccount m_account;
    std::vector<std::unique_ptr<DeliveryLane>> m_lanes;
    std::vector<LaneMember> m_returned;     // sent ahead, abandoned: they go again, first one first
    std::vector<DeferredMember> m_deferred; // their domain had its copies: the others go first
    std::unique_ptr<MemberFeed> m_feed;
    std::unique_ptr<RunRecorder> m_recorder;
    std::unique_ptr<BroadcastEvents> m_events; // what the run did, for the entry's report
    std::unique_ptr<SenderRegistry> m_senders; // this run among the entry's senders
    int m_leaseSeconds = 60;
    bool m_rejoinDue = false; // the lease was lost: join again once the copies in flight are in
    bool m_saidWaiting = false;
    std::unique_ptr<PacingPolicy> m_pacing;
    SendingPolicy m_policy;
    std::unique_ptr<CopyComposer> m_composer;
    std::unique_ptr<ClockTimer> m_paceTimer;  // the delay between members (timer mode)
    std::unique_ptr<ClockTimer> m_pauseTimer; // the pause after a block
    std::unique_ptr<ClockTimer> m_countdown;  // ticks each second while a retry waits
    std::unique_ptr<ClockTimer> m_waitTimer;  // the next look while others hold the last members
    std::unique_ptr<ClockTimer> m_planTimer;  // the end of a wait for the sending plan
    SendingPlan m_plan;
    bool m_planned = false; // the plan limits the account: each copy is counted before it goes
    std::unique_ptr<PlanLedger> m_ledger;
    QDateTime m_waitUntil;
    QString m_waitText;
    QString m_cache;
    RunState m_run = RunState::Idle;
    SendState m_state = SendState::Idle; // as shown: the run state, lanes telling Connecting
    bool m_cacheLoaded = false;
    bool m_resuming = false;
    bool m_pumping = false;
    int m_blockPause = 0;          // seconds of the pause that ends the block
    QString m_failure;             // see failure()
    QString m_lastProblem;         // the log line of the last failed connect or send
    QString m_passwordsRefused;    // the server said it takes no passwords: the program's words
    QSet<QString> m_renewedTokens; // OAuth tokens obtained after a refusal: refused, it stands
    bool m_memberFailed = false;   // a member went back for good: the figures are read afresh
    bool m_reachedServer = false;  // a connection of this run was made
    long long m_runHighest = 0;    // highest 1-based position sent in this run
    QString m_sentTotal = QStringLiteral("0");
    long long m_sentThisSession = 0;
    long long m_skippedThisSession = 0;
};

} // namespace corvane
