/*
 * Works through the unseen messages of a returns mailbox in batches. For each batch run() fetches
 * and classifies the messages, drops those whose key is already stored, and applies the rest in
 * one database transaction that also stores their keys. Only after that commit does finish()
 * change the mailbox. The stored keys tie the two halves together: a return that was committed but
 * never marked is recognised next time and merely finished.
 */
#include "delivery/ReturnsProcessor.h"

#include "broadcast/AccountService.h"
#include "broadcast/BroadcastSql.h"
#include "broadcast/ReturnsMailbox.h"
#include "core/DateText.h"
#include "core/Error.h"
#include "core/LocalClock.h"
#include "datastore/AddressRules.h"
#include "datastore/Statement.h"
#include "datastore/SuppressionList.h"
#include "delivery/BroadcastEvents.h"
#include "delivery/BroadcastTag.h"
#include "delivery/ImapConnection.h"

namespace corvane::ReturnsProcessor {
namespace {

// Shared by the setup errors of run(): unknown account, no mailbox, missing target folder.
constexpr int NoMailbox = 40;

// A message not handled before, held with its verdict so that the transaction need not wait for
// the network.
struct Fetched
{
    qint64 uid = 0;
    QString key;
    ClassifiedReturn verdict;
};

// The key that tells a return apart across runs: its own Message-ID, else its place in the
// folder (UIDVALIDITY and UID).
QString keyOf(const ClassifiedReturn& verdict, const QString& validity, qint64 uid)
{
    // The prefixes keep a Message-ID from ever matching a folder position.
    if (!verdict.messageId.isEmpty())
        return QStringLiteral("id:") + verdict.messageId;
    // A UID identifies a message only together with its UIDVALIDITY. Validity 7 and UID 42 give
    // "uid:7:42".
    return QStringLiteral("uid:%1:%2").arg(validity).arg(uid);
}

bool isProcessed(const QString& account, const QString& key)
{
    return BroadcastSql::count(QStringLiteral("SELECT count(*) FROM ProcessedReturn WHERE "
                                              "BroadAccount=? AND ReturnKey=?"),
                               {account, key}) > 0;
}

void remember(const QString& account, const QString& key)
{
    BroadcastSql::run(QStringLiteral("INSERT OR IGNORE INTO ProcessedReturn (BroadAccount, "
                                     "ReturnKey) VALUES (?, ?)"),
                      {account, key});
}

// Information for the report only; it reads and changes nothing, so a dry run fills it too.
QStringList listsOf(const QString& address)
{
    QStringList lists;
    Statement rows = BroadcastSql::prepare(
        QStringLiteral("SELECT DISTINCT List_ID FROM Emails WHERE EmailAdd=? ORDER BY List_ID"),
        {address});
    while (rows.step())
        lists << rows.text(0);
    return lists;
}

bool suppress(const ReturnLine& line, SuppressionReason reason, const QString& note,
              const QDateTime& now)
{
    if (!Connections_DB::IsValidEmail(line.address.trimmed()))
        return false; // a report naming no usable address: nothing to suppress
    return SuppressionList::add({line.address, reason, now, note, line.group, line.messageId});
}

// Counts the soft bounce and answers whether it is the one that suppresses the address. Older
// soft bounces of the address no longer count and are dropped.
bool countSoftBounce(const ReturnLine& line, const QDateTime& now)
{
    // UTC in ISO form has a fixed width, so comparing the texts in SQL compares the times. At noon
    // on 31 March the window starts at noon on 1 March.
    const QString since = now.toUTC().addDays(-SoftBounceDays).toString(Qt::ISODate);
    BroadcastSql::run(QStringLiteral("DELETE FROM SoftBounce WHERE EmailAdd=? AND [Date]<?"),
                      {line.address, since});
    // Stored before counting, so the bounce in hand is included.
    BroadcastSql::run(
        QStringLiteral("INSERT INTO SoftBounce (EmailAdd, [Date], Status) VALUES (?, ?, ?)"),
        {line.address, now.toUTC().toString(Qt::ISODate), line.status});
    const long long recent = BroadcastSql::count(
        QStringLiteral("SELECT count(*) FROM SoftBounce WHERE EmailAdd=? AND [Date]>=?"),
        {line.address, since});
    // With a limit of 3, two earlier bounces in the window plus this one answer true. A fourth
    // does so as well, and the caller then tries to suppress again.
    return recent >= SoftBounceLimit;
}

// Writes the outcome into line.suppressed, so it must run before the line is copied into the
// report.
void apply(ReturnLine& line, const QDateTime& now)
{
    const QString status = QStringLiteral("status ") + line.status;
    // Without a known broadcast there is nothing to attach the event to, but the address is still
    // suppressed or counted below.
    if (!line.group.isEmpty())
        BroadcastEvents::recordReturn(line.group, line.address,
                                      ReturnClassifier::kindWord(line.kind), now, line.status);
    switch (line.kind) {
    case ReturnKind::Hard:
        line.suppressed = suppress(line, SuppressionReason::HardBounce, status, now);
        break;
    case ReturnKind::Complaint:
        line.suppressed = suppress(line, SuppressionReason::Complaint, status, now);
        break;
    case ReturnKind::Soft:
        // Filed under the hard bounce reason; only the note tells that repeated soft bounces led
        // to it.
        if (countSoftBounce(line, now))
            line.suppressed = suppress(line, SuppressionReason::HardBounce,
                                       QStringLiteral("%1 soft bounces within %2 days")
                                           .arg(SoftBounceLimit)
                                           .arg(SoftBounceDays),
                                       now);
        break;
    }
}

// All addresses of one return share the group and Message-ID, since both come from the one
// original message.
QList<ReturnLine> linesOf(const ClassifiedReturn& verdict)
{
    QList<ReturnLine> lines;
    const QString group = BroadcastTag::groupOf(verdict.originalMessageId);
    for (const ReturnedAddress& returned : verdict.addresses) {
        ReturnLine line;
        line.address = returned.address;
        line.kind = returned.kind;
        line.status = returned.status;
        line.group = group;
        line.messageId = verdict.originalMessageId;
        line.lists = listsOf(returned.address);
        lines << line;
    }
    return lines;
}

// Counts addresses, not messages: one return naming three failed recipients adds three.
void count(ReturnsReport& report, const ReturnLine& line)
{
    switch (line.kind) {
    case ReturnKind::Hard:
        ++report.hard;
        break;
    case ReturnKind::Soft:
        ++report.soft;
        break;
    case ReturnKind::Complaint:
        ++report.complaint;
        break;
    }
}

// Must follow the commit, because a message moved or deleted earlier would be lost if the
// transaction failed. The list can be empty when a batch held no returns.
void finish(ImapConnection& imap, const ReturnsMailboxSettings& settings, const QList<qint64>& uids)
{
    switch (settings.after) {
    case AfterProcessing::MarkRead:
        imap.markRead(uids);
        break;
    case AfterProcessing::Move:
        imap.move(uids, settings.moveFolder);
        break;
    case AfterProcessing::Delete:
        imap.remove(uids);
        break;
    }
}

ImapSettings connectionFor(const ReturnsMailboxSettings& mailbox, const QString& connectTo)
{
    ImapSettings settings;
    settings.host = mailbox.server;
    settings.port = mailbox.port;
    settings.user = mailbox.user;
    settings.password = mailbox.clearPassword();
    settings.connectTo = connectTo;
    return settings;
}

} // namespace

ReturnsReport run(const QString& account, const ReturnsRunOptions& options)
{
    if (!AccountService::exists(account))
        throw Error(NoMailbox, QStringLiteral("There is no delivery account '%1'.").arg(account));
    const std::optional<ReturnsMailboxSettings> mailbox = ReturnsMailbox::read(account);
    if (!mailbox)
        throw Error(NoMailbox,
                    QStringLiteral("The account '%1' has no returns mailbox.").arg(account));

    ImapConnection imap(connectionFor(*mailbox, options.connectTo));
    const QString validity = imap.select(mailbox->folder);
    // Checked before any message is read; otherwise a missing folder would show only after the
    // first batch was committed.
    if (mailbox->after == AfterProcessing::Move && !imap.folderExists(mailbox->moveFolder))
        throw Error(NoMailbox,
                    QStringLiteral("The folder '%1' of the returns mailbox does not exist.")
                        .arg(mailbox->moveFolder));
    // Taken once, so mail arriving during the run waits for the next one.
    const QList<qint64> unseen = imap.unseen();
    options.progress.begin(unseen.size());

    ReturnsReport report;
    // A batch size of zero or less would keep the loop from advancing.
    const int batchSize = std::max(1, options.batchSize);
    // With 120 messages and batches of 50, the batches start at 0, 50 and 100, and the last takes
    // 20.
    for (qsizetype first = 0; first < unseen.size(); first += batchSize) {
        QList<qint64> toFinish;
        QList<Fetched> fresh;
        for (const auto& [uid, bytes] : imap.fetch(unseen.mid(first, batchSize))) {
            Fetched item{uid, QString(), ReturnClassifier::classify(bytes)};
            item.key = keyOf(item.verdict, validity, uid);
            // A known message that is not a return goes into neither list, so it is not counted or
            // touched again.
            if (!isProcessed(account, item.key))
                fresh << item;
            else if (item.verdict.isReturn())
                toFinish << uid; // applied by an earlier run that stopped before the mark
        }
        const QDateTime now = LocalClock::now();
        QList<ReturnLine> batchLines;
        auto work = [&] {
            // Starting from an empty list keeps lines from doubling should the work be run again.
            batchLines.clear();
            for (const Fetched& item : fresh) {
                // Other mail is remembered too, which is what keeps it from being counted in later
                // runs.
                if (!options.dryRun)
                    remember(account, item.key);
                if (!item.verdict.isReturn())
                    continue;
                for (ReturnLine& line : linesOf(item.verdict)) {
                    if (!options.dryRun)
                        apply(line, now);
                    batchLines << line;
                }
                toFinish << item.uid;
            }
        };
        // A dry run writes nothing and needs no transaction.
        if (options.dryRun)
            work();
        else
            BroadcastSql::atomically(work);
        // The report is updated only once the batch has gone through, so a batch that throws adds
        // nothing to it.
        for (const Fetched& item : fresh)
            report.other += item.verdict.isReturn() ? 0 : 1;
        for (const ReturnLine& line : batchLines)
            count(report, line);
        report.lines += batchLines;
        if (!options.dryRun) {
            if (options.afterCommit)
                options.afterCommit();
            finish(imap, *mailbox, toFinish);
        }
        // A stop request takes effect between batches: this one is already committed and finished,
        // and the report covers the work so far.
        if (!options.progress.report(first + batchSize, QStringLiteral("Reading returns")))
            break;
    }
    return report;
}

} // namespace corvane::ReturnsProcessor
