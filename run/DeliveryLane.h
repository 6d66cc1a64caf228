#pragma once

#include "compose/MimeMessage.h"
#include "messages/MergeTokens.h"
#include "run/MemberCursor.h"
#include "transport/SmtpServerSettings.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace corvane {

class ClockTimer;
class MailTransport;
class MergedCopy;
class SendClock;
struct SmtpServerSettings;

/// The member a lane is sending: where he stands in the list and the message that carries his
/// personal copy.
struct LaneMember
{
    MemberFields fields; // his values, from which his copy is made again when it must go again
    QString address;
    MemberCursor::Place place;
    MimeMessage message;
    int claimRound = 0; // the feed's claim round when the member was taken
    QString planToken;  // the copy as the sending plan counts it (empty: not counted)
};

/// A member whose receiving domain has had its copies of the minute, and the moment it may have
/// the next: the run sends members of other domains meanwhile.
struct DeferredMember
{
    LaneMember member;
    QDateTime until;
};

/// One connection of a send engine's run: its transport, the member it is sending, the file
/// of that member's copy (rewritten for each member) and the pause before a retry. The lane
/// only carries out what the engine decides; its state says what it is doing.
///
/// While its member is Sending or Recording, the lane may already send the next member ahead,
/// with the end of that copy held: the session starts the next conversation as soon as the one
/// before is answered, it runs while that copy is recorded, and the server can accept the next
/// copy only once the engine promotes it (the copy before is recorded) or drops it.
class DeliveryLane : public QObject
{
    Q_OBJECT
public:
    enum class State {
        Idle,           // no member
        Holding,        // a member between two steps: just taken, connected, or answered
        Connecting,     // the session is being opened for the member
        Sending,        // the member's copy is with the server
        WaitingToRetry, // a temporary failure: the member goes again after the retry pause
        Recording,      // the server accepted the copy; its record is being written
    };

    DeliveryLane(std::unique_ptr<MailTransport> transport, SendClock& clock,
                 QObject* parent = nullptr);
    /// Abandons an operation under way (its answer is not waited for).
    ~DeliveryLane() override;

    State state() const { return m_state; }
    bool isFree() const { return m_state == State::Idle; }
    /// True while a copy handed to the server waits for its answer or its record.
    bool hasCopyInFlight() const
    {
        return m_state == State::Sending || m_state == State::Recording;
    }
    MailTransport& transport() { return *m_transport; }
    /// The member in hand; only when not Idle.
    const LaneMember& member() const { return *m_member; }

    /// A file for the next copy, made on first use: of the lane's two, the one the copy of the
    /// member in hand (which the session may still be reading) is not in.
    MergedCopy& copyFile(bool textMessage);
    /// Deletes the copy files (the run is over, or one could not be written).
    void dropCopyFile();

    /// Idle -> Holding: the member is the lane's; no retry used yet.
    void hold(LaneMember member);
    /// Holding -> Connecting: opens the session (the transcript goes to logFile).
    void connectTo(const SmtpServerSettings& settings, const QString& logFile);
    /// What the last connect was made with.
    const SmtpServerSettings& connectedWith() const { return m_settings; }
    /// Holding -> Sending: hands the member's message to the server.
    void send();
    /// Holding -> WaitingToRetry for seconds; counts the retry.
    void waitToRetry(int seconds);
    /// Retries used for the member in hand.
    int retries() const { return m_retries; }
    /// Milliseconds left of the retry pause; -1 when none runs.
    qint64 retryRemainingMs() const;
    /// Holding -> Recording.
    void startRecording() { m_state = State::Recording; }
    /// Sending or Recording: hands next to the server with its end held, after the member in
    /// hand (who stays).
    void sendAhead(LaneMember next);
    /// True while a member sent ahead waits for promoteAhead or dropAhead.
    bool hasAhead() const { return m_ahead.has_value(); }
    /// The member sent ahead; only when hasAhead().
    const LaneMember& ahead() const { return *m_ahead; }
    /// Recording -> Sending: the member in hand goes (returned); the one sent ahead takes its
    /// place and its end is let go.
    LaneMember promoteAhead();
    /// Abandons the member sent ahead, unsent (returned); its late answer is dropped.
    LaneMember dropAhead();
    /// Any state -> Idle: the member goes (returned); the retry pause ends.
    LaneMember release();
    /// Abandons a connect or a send under way: it finishes with code 20.
    void cancel();
    /// Ends the session when it is open.
    void close();

signals:
    /// The connect finished (the lane is Holding again); code as MailTransport's.
    void connectFinished(int code);
    /// The send finished (the lane is Holding again).
    void sendFinished(int code);
    /// The retry pause is over (the lane is Holding again).
    void retryDue();

private:
    std::unique_ptr<MailTransport> m_transport;
    std::unique_ptr<ClockTimer> m_retryTimer;
    std::unique_ptr<MergedCopy> m_copies[2];
    std::optional<LaneMember> m_member;
    std::optional<LaneMember> m_ahead; // sent ahead, its end held
    std::optional<int> m_aheadAnswer;  // the answer of the member sent ahead, come early
    int m_staleAnswers = 0;            // answers still to come for dropped members
    State m_state = State::Idle;
    int m_retries = 0;
    SmtpServerSettings m_settings;
};

} // namespace corvane
