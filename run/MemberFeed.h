#pragma once

#include "broadcast/EntryService.h"
#include "run/MemberCursor.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class MemberClaims;

/// The members of one send engine's runs, in list order: which one goes next, which are passed
/// over (recorded already when continuing, an address repeated in the list) and which are
/// skipped (suppressed, not an address: logged and announced, never sent or recorded). In a run
/// several senders share, the members come from this sender's claims (MemberClaims).
///
/// A member taken by a lane may come back unsent (a stop, a failure): the earliest such member
/// is where the next run begins.
class MemberFeed : public QObject
{
    Q_OBJECT
public:
    enum class Next {
        Member, // current() is the next member to send
        End,    // no member is left (for now, in a shared run)
        Later,  // many were skipped in a row: go on after the event loop had a turn
    };

    /// continuing: pass over the members recorded for the entry, and repeated addresses.
    /// inHand gives the addresses the engine's lanes hold now.
    MemberFeed(const EntryKey& entry, bool continuing, std::function<QStringList()> inHand,
               QObject* parent = nullptr);
    ~MemberFeed() override;

    /// The number of members of the list.
    long long count() const { return m_cursor.count(); }
    /// A run begins: nothing is taken yet and no member came back.
    void beginRun();
    /// Moves past the members that are not to be sent. Throws Error when the database fails.
    Next next();
    /// The current member; only after next() said Member.
    const MemberFields& current() { return m_cursor.current(); }
    MemberCursor::Place place() { return m_cursor.place(); }
    /// The current member is the caller's now; the feed moves on.
    void take();
    /// Skips the current member with reason, and moves on.
    void skipCurrent(const QString& reason);
    /// The address was suppressed during this run: later members with it are skipped.
    void suppressNow(const QString& address);
    /// Tells the other senders of a shared run not to take the skipped address.
    void markSkipped(const QString& address);
    /// A member taken at place was not sent: the next run begins with him, unless an earlier
    /// one came back too.
    void putBack(const MemberCursor::Place& place);
    /// At rest: the earliest member put back is current again.
    void rewindToUnsent();

    // --- A run shared with other senders --------------------------------------------------

    /// Members come from claims made under owner's name, leased for leaseSeconds.
    void share(const QString& owner, int leaseSeconds);
    /// The claims end (what is not sent goes back to the others, see SenderRegistry::leave).
    void unshare();
    bool isShared() const { return m_claims != nullptr; }
    /// The entry's TotalSent as all senders left it. Throws Error.
    long long sharedSentTotal();
    /// Members other senders hold and have not sent yet. Throws Error.
    long long heldByOthers();
    /// Counts the rounds of claims: a lease that is lost starts a new round, and members of an
    /// earlier round are not this sender's to send any more.
    int claimRound() const { return m_claimRound; }
    void endClaimRound() { ++m_claimRound; }

signals:
    /// The current member was skipped (the log line said why); reason as memberSkipped.
    void skipped(const QString& address, const QString& reason);
    void logLine(const QString& line);

private:
    bool isTaken(const QString& address);

    bool m_continuing;
    std::function<QStringList()> m_inHand;
    MemberCursor m_cursor;
    EntryKey m_entry;
    std::unique_ptr<MemberClaims> m_claims;
    int m_claimRound = 0;
    QSet<QString> m_taken; // continuing: addresses taken since the page was read
    long long m_takenPage = -1;
    QSet<QString> m_suppressedNow;                 // addresses suppressed by this engine
    std::optional<MemberCursor::Place> m_resumeAt; // the earliest member that was not sent
};

} // namespace corvane
