#pragma once

#include "broadcast/EntryService.h"

#include <QDateTime>
#include <QString>

#include <memory>

namespace corvane {

/// The record of what an entry has sent: one sendlist row per address, and the entry's
/// TotalSent and Date.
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
    /// The record of a run several senders share: each record also ends the address's claim
    /// and adds one to TotalSent, which then counts the members all senders recorded.
    void shareRun(bool shared) { m_shared = shared; }
    /// After a record of a shared run: TotalSent as that record left it.
    long long sharedTotal() const { return m_sharedTotal; }
    /// After a record of a shared run: the address's claim was gone (another sender had taken
    /// it over), so the member may have been sent twice.
    bool claimWasLost() const { return m_claimLost; }
    /// Number of addresses recorded for the entry.
    long long sentCount() const;
    /// True when the address is recorded for the entry.
    bool isSent(const QString& address) const;

private:
    struct Statements;
    Statements& statements() const;

    void recordShared(const QString& address, const QString& when);

    EntryKey m_entry;
    bool m_shared = false;
    long long m_sharedTotal = 0;
    bool m_claimLost = false;
    mutable std::unique_ptr<Statements> m_statements; // prepared once, used for every member
};

} // namespace corvane
