#pragma once

#include "core/Progress.h"
#include "returns/ReturnMatching.h"

#include <QList>
#include <QString>

#include <functional>

namespace corvane {

/// The result of one run over the returns mailbox.
struct ReturnsReport
{
    QList<ReturnLine> lines;
    int hard = 0;
    int soft = 0;
    int delayed = 0;
    int complaint = 0;
    int unsubscribed = 0;
    int unmatched = 0;
    int other = 0; // messages that are neither returns nor requests to leave (left untouched),
                   // and messages set aside (see run)

    /// Adds a finding to its count (unmatched findings count as unmatched only).
    void count(const ReturnLine& line);
};

struct ReturnsRunOptions
{
    bool dryRun = false; // classify only: neither the database nor the mailbox changes
    int batchSize = 50;
    Progress progress;
    /// For tests: "HOST:PORT:ADDRESS:PORT" connects there without resolving HOST.
    QString connectTo;
    /// For tests: called after a batch's effects are committed, before the mailbox is told;
    /// throwing here is a crash at the worst moment.
    std::function<void()> afterCommit;
};

/// Reads a delivery account's returns mailbox and keeps the lists clean. Each unread message
/// is classified and bound to the copies this database sent (see ReturnMatching); only bound
/// findings change anything: hard bounces, complaints and mailed requests to leave go to the
/// suppression list with the date, the status, the Message-ID and the broadcast they answer;
/// soft bounces are counted per address and suppress it at the third within 30 days; delays
/// change nothing; unmatched findings are listed and change nothing. An address the suppression
/// list refuses is listed with the reason and the rest goes on. Messages are taken in batches;
/// a batch's effects are committed together with the keys of its messages, and only then are
/// they marked read, moved or deleted, so a crash or a dropped connection never loses a return
/// and a later run never applies one twice. Messages that are neither returns nor requests stay
/// unread and untouched; they are remembered by UIDVALIDITY and UID and not fetched again. A
/// message over ImapConnection::MaxMessageBytes (asked for its size first, never fetched) or
/// one the server cannot read is set aside: listed once as "other" with the reason, flagged
/// with ImapConnection::SetAsideKeyword, remembered like the others, and the run goes on.
namespace ReturnsProcessor {

/// Runs over the account's mailbox. Throws corvane::Error with one clear message when the
/// account has no returns mailbox or the mailbox cannot be used (unknown host, refused login,
/// untrusted certificate, missing folder, a server that sends more than it may); what earlier
/// batches committed stays, nothing else is changed then.
ReturnsReport run(const QString& account, const ReturnsRunOptions& options = {});

/// Soft bounces that suppress an address, and the days they are counted over.
constexpr int SoftBounceLimit = 3;
constexpr int SoftBounceDays = 30;

} // namespace ReturnsProcessor
} // namespace corvane
