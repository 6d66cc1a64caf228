#pragma once

#include "core/Progress.h"
#include "delivery/ReturnClassifier.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace corvane {

/// One address a run found in the returns mailbox, with what was done about it.
struct ReturnLine
{
    QString address;
    ReturnKind kind = ReturnKind::Hard;
    QString status;
    QString group;           // the broadcast the return answers, when the original was quoted
    QString messageId;       // of the copy that came back
    QStringList lists;       // the lists that hold the address
    bool suppressed = false; // this run put it on the suppression list
};

/// The result of one run over the returns mailbox.
struct ReturnsReport
{
    QList<ReturnLine> lines;
    int hard = 0;
    int soft = 0;
    int complaint = 0;
    int other = 0; // messages that are not returns (left untouched)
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

/// Reads a delivery account's returns mailbox and keeps the lists clean: each unread message
/// is classified; hard bounces and complaints go to the suppression list with the date, the
/// status, the Message-ID and the broadcast they answer; soft bounces are counted per address
/// and suppress it at the third within 30 days. Messages are taken in batches; a batch's
/// effects are committed together with the keys of its returns, and only then are the returns
/// marked read, moved or deleted, so a crash or a dropped connection never loses a return and a
/// later run never applies one twice. Messages that are not returns stay unread and untouched
/// (their keys are remembered, so they are counted once).
namespace ReturnsProcessor {

/// Runs over the account's mailbox. Throws corvane::Error with one clear message when the
/// account has no returns mailbox or the mailbox cannot be used (unknown host, refused login,
/// untrusted certificate, missing folder); nothing is changed then.
ReturnsReport run(const QString& account, const ReturnsRunOptions& options = {});

/// Soft bounces that suppress an address, and the days they are counted over.
constexpr int SoftBounceLimit = 3;
constexpr int SoftBounceDays = 30;

} // namespace ReturnsProcessor
} // namespace corvane
