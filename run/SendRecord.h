#pragma once

#include "broadcast/EntryService.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class Statement;

/// The record of what an entry has sent: one sendlist row per address, and the entry's
/// TotalSent and Date. Each record, once committed, is announced as a change of the entry's
/// group (ChangeNotifier::entriesChanged), so the windows showing the entry follow a run.
class SendRecord
{
public:
    explicit SendRecord(const EntryKey& entry);
    ~SendRecord();

    /// Records one successful send in one transaction: the address's sendlist row written anew,
    /// TotalSent set to sentTotal (the copies accepted, skipped members not among them), Date
    /// to now. Throws Error (and nothing is recorded) when the database refuses.
    void recordSent(const QString& address, long long sentTotal, const QDateTime& now);
    /// As recordSent, but waits at most waitMs for another writer (another program's long
    /// transaction) and returns false, with nothing recorded, while the database stays locked;
    /// the caller tries again later without blocking its thread meanwhile.
    bool tryRecordSent(const QString& address, long long sentTotal, const QDateTime& now,
                       int waitMs);
    /// True when several records can be made in one transaction (tryRecordAll): on the
    /// database file, in a run of its own. On a database server each record is one statement
    /// already, and a shared run needs each record's answer.
    bool recordsTogether() const;
    /// As tryRecordSent for several addresses accepted together, in one transaction (one
    /// commit instead of one per address); only when recordsTogether(). TotalSent is set to
    /// sentTotal once. Returns false, with nothing recorded, while the database stays locked.
    bool tryRecordAll(const QStringList& addresses, long long sentTotal, const QDateTime& now,
                      int waitMs);
    /// The record of a run several senders share, made by the sender named owner (empty: the
    /// run is not shared). Each record also ends the address's claim when owner holds it, and
    /// TotalSent then counts the members all senders recorded: a record counts when its sender
    /// held the claim, or when nobody holds one and the address was not recorded before. A
    /// sender that lost the claim (it was held up past its lease) records the copy it sent but
    /// leaves the claim, and the count, to the sender that holds it now.
    void shareRun(const QString& owner) { m_owner = owner; }
    /// After a record of a shared run: TotalSent as that record left it.
    long long sharedTotal() const { return m_sharedTotal; }
    /// After a record of a shared run: the address's claim was not this sender's (another
    /// sender had taken it over), so the member may have been sent twice.
    bool claimWasLost() const { return m_claimLost; }
    /// Number of addresses recorded for the entry.
    long long sentCount() const;
    /// True when the address is recorded for the entry.
    bool isSent(const QString& address) const;

private:
    struct Statements;
    Statements& statements() const;

    void recordAlone(const QString& address, long long sentTotal, const QString& when);
    void writeTogether(const QStringList& addresses, long long sentTotal, const QString& when);
    /// Runs record with the connection's wait for other writers set to waitMs; false when the
    /// database stayed locked.
    bool withLockWait(int waitMs, const std::function<void()>& record);
    Statement& serverRecord(std::optional<Statement>& slot, const QString& sql,
                            const QString& address, const QString& when);
    /// False when the entry's row is gone (nothing of the entry changed).
    bool recordShared(const QString& address, const QString& when);
    void announce() const;

    EntryKey m_entry;
    QString m_owner; // the sender's name in a shared run, else empty
    long long m_sharedTotal = 0;
    bool m_claimLost = false;
    mutable std::unique_ptr<Statements> m_statements; // prepared once, used for every member
};

} // namespace corvane
