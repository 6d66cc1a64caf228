#pragma once

#include "broadcast/EntryService.h"

#include <QObject>
#include <QString>

#include <memory>

class QLockFile;

namespace corvane {

class ClockTimer;
class Database;
class SendClock;

/// The programs sending one broadcast entry, kept in the database so that they know of each
/// other. A sender joins before its run and leaves after it; while it runs it renews a lease,
/// so that one that was killed is known to be gone once its lease has run out, or at once when
/// its database session has ended. Each sender is named by a random id: host names and process
/// ids repeat across machines and containers, so they only say who a sender is in messages.
///
/// A lease that ran out is lost for good, also when no other sender has taken it over yet:
/// the others were free to, so a sender that finds it lost stops sending what it had claimed
/// and joins again under a new name.
///
/// Who may join: on the SQLite file one sender per entry (a lock file beside the database); on
/// a PostgreSQL database (rows of SendSender) any number of senders that continue the entry
/// (they share its members, see MemberClaims), but a sender that sends the entry again from
/// the first member only alone.
class SenderRegistry : public QObject
{
    Q_OBJECT
public:
    /// clock times the renewals (SendClock::system() when none is given).
    SenderRegistry(const EntryKey& entry, bool again, int leaseSeconds, SendClock* clock = nullptr,
                   QObject* parent = nullptr);
    /// Leaves when still joined.
    ~SenderRegistry() override;

    /// Registers this sender and starts renewing its lease. Throws Error (InUse) with a
    /// message that names the other sender when it may not join. Returns true when no other
    /// sender is at work: a fresh run, whose leftovers of earlier runs (claims of senders that
    /// are gone) were cleared.
    bool join();
    /// Ends the registration; claims this sender still holds go back to the others.
    void leave();
    bool isJoined() const { return m_joined; }
    /// True when this sender shares the entry's members with others (PostgreSQL, continuing).
    bool isShared() const { return m_shared; }
    /// The name this sender's rows carry.
    const QString& owner() const { return m_owner; }
    int leaseSeconds() const { return m_leaseSeconds; }
    /// Renews the lease of the registration and of the claims this sender holds, while it
    /// still holds: a registration whose lease has run out, or that is gone (another sender
    /// cleared it), is lost, and nothing of it is renewed.
    void renew();
    /// True when more than half the lease has passed since the last renewal (the program was
    /// held up): the lease is to be renewed before anything more is sent.
    bool isOverdue() const;
    /// True when the lease was lost: its claims may be the other senders' now. Also true when
    /// renewals failed for longer than the lease.
    bool isLost() const { return m_lost; }

signals:
    /// The lease could not be renewed (the database refused); the text says why.
    void renewFailed(const QString& text);
    /// The lease was found lost (once).
    void leaseLost();

private:
    struct Other;
    QList<Other> othersAtWork();
    void refuseIfBusy(const QList<Other>& others) const;
    void lockEntryFile(const Database& db);
    void lockSession();
    void unlockSession();
    void recountTotal();
    qint64 sinceRenewalMs() const;

    EntryKey m_entry;
    bool m_again;
    int m_leaseSeconds;
    QString m_owner;
    bool m_shared = false;
    bool m_joined = false;
    bool m_lost = false;
    SendClock& m_clock;
    std::unique_ptr<ClockTimer> m_renewTimer;
    qint64 m_renewedAt = 0;                // m_clock's time of the last renewal
    std::unique_ptr<QLockFile> m_lockFile; // the sender of the SQLite file
};

} // namespace corvane
