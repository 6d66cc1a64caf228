#pragma once

#include "broadcast/EntryService.h"
#include "run/MemberCursor.h"

#include <QString>

#include <functional>
#include <vector>

namespace corvane {

class Statement;

/// The lease of a claim whose member was skipped (suppressed, not an address, refused): it
/// never runs out, so no other sender of the run takes the member up again.
constexpr long long SkippedMark = 4'000'000'000'000'000'000LL;

/// One sender's share of a broadcast entry that several senders continue at once on a
/// PostgreSQL database. Each address of the entry is claimed by one sender at a time (a row
/// of SendClaim, unique by address without regard to case, leased and renewed by
/// SenderRegistry); claims are taken in list order with row locks that other senders skip
/// (SKIP LOCKED), so senders do not wait for one another. A claim ends when its member is
/// recorded as sent (in the record's own transaction, see SendRecord), stays as a mark when the
/// member was skipped, and goes back to the others when its sender stops or its lease runs out.
class MemberClaims
{
public:
    MemberClaims(const EntryKey& entry, const QString& owner, int leaseSeconds);

    /// Claims up to pageSize members, in list order: first members whose claims have run out
    /// (their sender stopped or died), then the members after the last one this sender
    /// claimed, and when those are used up any member left unclaimed anywhere in the list.
    /// Empty when no member can be claimed now.
    std::vector<MemberCursor::Row> claimNext(int pageSize);
    /// Members that other senders hold now (or held, until their leases run out): the run is
    /// not over while there are any.
    long long heldByOthers();
    /// Marks the claim of a skipped member so that no other sender takes it up.
    void markSkipped(const QString& address);
    /// The entry's TotalSent: the members all senders have recorded.
    long long sentTotal();

private:
    using Rows = std::vector<MemberCursor::Row>;
    Rows takeOverLapsed(int count);
    Rows nextInOrder(int count);
    Rows leftBehind(int count);
    Rows claim(Rows rows);
    long long frontier();
    Rows read(const QString& sql, const std::function<void(Statement&)>& bind);
    void dropVanished(const std::vector<long long>& rowids, const Rows& found);
    Statement prepare(const QString& sql);
    QString leasedUntil() const;

    EntryKey m_entry;
    QString m_owner;
    int m_leaseSeconds;
    long long m_after = 0;   // the last member this sender looked at in list order
    bool m_swept = false;    // the whole list was searched since the last claim
    bool m_analyzed = false; // the claims' statistics were taken with this run's claims in
};

} // namespace corvane
