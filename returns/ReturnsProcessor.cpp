#include "returns/ReturnsProcessor.h"

#include "broadcast/AccountService.h"
#include "broadcast/BroadcastSql.h"
#include "broadcast/CopyTokens.h"
#include "broadcast/ReturnsMailbox.h"
#include "core/DateText.h"
#include "core/Error.h"
#include "core/LocalClock.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"
#include "datastore/SuppressionList.h"
#include "reports/BroadcastEvents.h"
#include "returns/ReturnsSession.h"
#include "signin/OAuthGrantStore.h"
#include "signin/SignInTokens.h"
#include "transport/ImapConnection.h"

#include <algorithm>

namespace corvane {
namespace ReturnsProcessor {
namespace {

constexpr int NoMailbox = 40;

struct Fetched
{
    qint64 uid = 0;
    QString key;
    ClassifiedReturn verdict;
    QString setAside; // why the message was not read (see ReturnsSession)
};

// The finding listed for a message set aside: no address, the word "other" and the reason.
ReturnLine setAsideLine(const Fetched& item)
{
    ReturnLine line;
    line.setAside = true;
    line.problem = QStringLiteral("set aside (UID %1): %2").arg(item.uid).arg(item.setAside);
    return line;
}

// The key that tells a return apart across runs: its own Message-ID, else its place in the
// folder (UIDVALIDITY and UID).
QString keyOf(const ClassifiedReturn& verdict, const QString& validity, qint64 uid)
{
    if (!verdict.messageId.isEmpty())
        return QStringLiteral("id:") + verdict.messageId;
    return QStringLiteral("uid:%1:%2").arg(validity).arg(uid);
}

// The key of a message that is neither a return nor a request: it stays unread, and is not
// fetched again while the folder keeps its UIDVALIDITY.
QString otherKeyOf(const QString& validity, qint64 uid)
{
    return QStringLiteral("other:%1:%2").arg(validity).arg(uid);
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

// The unread messages not yet known as "other" (none are known when the server gives no
// UIDVALIDITY: UIDs alone may name other messages later).
QList<qint64> notKnownAsOther(const QString& account, const QString& validity,
                              const QList<qint64>& uids)
{
    if (validity.isEmpty())
        return uids;
    QList<qint64> unknown;
    for (const qint64 uid : uids) {
        if (!isProcessed(account, otherKeyOf(validity, uid)))
            unknown << uid;
    }
    return unknown;
}

// The lists that hold the address: one look-up per list on the index of each list's members.
QStringList listsOf(const QString& address)
{
    QStringList lists;
    Statement rows = BroadcastSql::prepare(
        QStringLiteral("SELECT lstName FROM List_Names l WHERE EXISTS (SELECT 1 FROM Emails e "
                       "WHERE e.List_ID=l.lstName AND e.EmailAdd=?) ORDER BY lstName"),
        {address});
    while (rows.step())
        lists << rows.text(0);
    return lists;
}

bool suppress(const ReturnLine& line, SuppressionReason reason, const QString& note,
              const QDateTime& now)
{
    return SuppressionList::add({line.address, reason, now, note, line.group, line.messageId});
}

// Counts the soft bounce and answers whether it is the one that suppresses the address. Older
// soft bounces of the address no longer count and are dropped.
bool countSoftBounce(const ReturnLine& line, const QDateTime& now)
{
    const QString since = now.toUTC().addDays(-SoftBounceDays).toString(Qt::ISODate);
    BroadcastSql::run(QStringLiteral("DELETE FROM SoftBounce WHERE EmailAdd=? AND [Date]<?"),
                      {line.address, since});
    BroadcastSql::run(
        QStringLiteral("INSERT INTO SoftBounce (EmailAdd, [Date], Status) VALUES (?, ?, ?)"),
        {line.address, now.toUTC().toString(Qt::ISODate), line.status});
    const long long recent = BroadcastSql::count(
        QStringLiteral("SELECT count(*) FROM SoftBounce WHERE EmailAdd=? AND [Date]>=?"),
        {line.address, since});
    return recent >= SoftBounceLimit;
}

void apply(ReturnLine& line, const QDateTime& now)
{
    const QString status = QStringLiteral("status ") + line.status;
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
    case ReturnKind::Unsubscribed:
        line.suppressed = suppress(line, SuppressionReason::Unsubscribed, line.status, now);
        break;
    case ReturnKind::Soft:
        if (countSoftBounce(line, now))
            line.suppressed = suppress(line, SuppressionReason::HardBounce,
                                       QStringLiteral("%1 soft bounces within %2 days")
                                           .arg(SoftBounceLimit)
                                           .arg(SoftBounceDays),
                                       now);
        break;
    case ReturnKind::Delayed:
        break;
    }
}

// Applies one finding on its own inside the batch's transaction: when the database refuses it
// (an address the suppression list does not take), only that finding is undone, its reason is
// kept, and the rest of the batch goes on.
void applyAlone(ReturnLine& line, const QDateTime& now)
{
    Database& db = BroadcastSql::db();
    db.exec(QStringLiteral("SAVEPOINT return_finding"));
    try {
        apply(line, now);
        db.exec(QStringLiteral("RELEASE SAVEPOINT return_finding"));
    } catch (const Error& error) {
        db.exec(QStringLiteral("ROLLBACK TO SAVEPOINT return_finding"));
        db.exec(QStringLiteral("RELEASE SAVEPOINT return_finding"));
        line.suppressed = false;
        line.problem = error.description();
    }
}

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

// A mailbox whose account signs in to it with OAuth logs in with the sign-in's token.
ImapSettings connectionFor(const QString& account, const ReturnsMailboxSettings& mailbox,
                           const QString& connectTo)
{
    ImapSettings settings;
    settings.host = mailbox.server;
    settings.port = mailbox.port;
    settings.user = mailbox.user;
    settings.connectTo = connectTo;
    if (OAuthGrantStore::find(account, SignInPurpose::Returns))
        settings.bearerToken = SignInTokens().accessToken(account, SignInPurpose::Returns);
    else
        settings.password = mailbox.clearPassword();
    return settings;
}

// Connects and logs in; a sign-in's token the server refuses is renewed once.
std::unique_ptr<ImapConnection> loggedIn(const QString& account, ImapSettings settings)
{
    try {
        return std::make_unique<ImapConnection>(settings);
    } catch (const Error& error) {
        if (error.number() != ImapConnection::LoginRefused || settings.bearerToken.isEmpty())
            throw;
    }
    settings.bearerToken =
        SignInTokens().renewAfterRefusal(account, SignInPurpose::Returns, settings.bearerToken);
    return std::make_unique<ImapConnection>(settings);
}

} // namespace
} // namespace ReturnsProcessor

void ReturnsReport::count(const ReturnLine& line)
{
    if (line.setAside) {
        ++other;
        return;
    }
    if (line.word() == QLatin1String("unmatched")) {
        ++unmatched;
        return;
    }
    switch (line.kind) {
    case ReturnKind::Hard:
        ++hard;
        break;
    case ReturnKind::Soft:
        ++soft;
        break;
    case ReturnKind::Delayed:
        ++delayed;
        break;
    case ReturnKind::Complaint:
        ++complaint;
        break;
    case ReturnKind::Unsubscribed:
        ++unsubscribed;
        break;
    }
}

namespace ReturnsProcessor {

ReturnsReport run(const QString& account, const ReturnsRunOptions& options)
{
    if (!AccountService::exists(account))
        throw Error(NoMailbox, QStringLiteral("There is no delivery account '%1'.").arg(account));
    const std::optional<ReturnsMailboxSettings> mailbox = ReturnsMailbox::read(account);
    if (!mailbox)
        throw Error(NoMailbox,
                    QStringLiteral("The account '%1' has no returns mailbox.").arg(account));

    // A new session after the server ended one signs in afresh (a token may have run out).
    ReturnsSession session(
        [&] { return loggedIn(account, connectionFor(account, *mailbox, options.connectTo)); },
        mailbox->folder);
    const QString validity = session.validity();
    if (mailbox->after == AfterProcessing::Move &&
        !session.imap().folderExists(mailbox->moveFolder))
        throw Error(NoMailbox,
                    QStringLiteral("The folder '%1' of the returns mailbox does not exist.")
                        .arg(mailbox->moveFolder));
    const QList<qint64> unseen = notKnownAsOther(account, validity, session.imap().unseen());
    options.progress.begin(unseen.size());

    const CopyTokens tokens;
    ReturnsReport report;
    const int batchSize = std::max(1, options.batchSize);
    for (qsizetype first = 0; first < unseen.size(); first += batchSize) {
        QList<qint64> toFinish;
        QList<qint64> toSetAside;
        QList<Fetched> fetched;
        for (MailboxMessage& message : session.fetch(unseen.mid(first, batchSize)))
            fetched << Fetched{message.uid, QString(),
                               message.setAside.isEmpty()
                                   ? ReturnClassifier::classify(message.bytes)
                                   : ClassifiedReturn(),
                               message.setAside};
        const QDateTime now = LocalClock::now();
        QList<ReturnLine> batchLines;
        int others = 0;
        auto work = [&] {
            batchLines.clear();
            others = 0;
            toSetAside.clear();
            for (Fetched& item : fetched) {
                if (!item.setAside.isEmpty()) {
                    // Listed once: flagged in the mailbox and remembered, it is not taken again.
                    batchLines << setAsideLine(item);
                    toSetAside << item.uid;
                    if (!options.dryRun && !validity.isEmpty())
                        remember(account, otherKeyOf(validity, item.uid));
                    continue;
                }
                QList<ReturnLine> lines = ReturnMatching::findings(item.verdict, tokens);
                if (lines.isEmpty()) {
                    ++others;
                    if (!options.dryRun && !validity.isEmpty())
                        remember(account, otherKeyOf(validity, item.uid));
                    continue;
                }
                toFinish << item.uid;
                // Only a message that changes something is remembered: one that changes
                // nothing (a delay, a forgery) may be listed again after a crash, but cannot
                // take the key of a genuine return that comes later.
                const bool applies = std::any_of(lines.begin(), lines.end(),
                                                 [](const ReturnLine& l) { return l.matched; });
                item.key = keyOf(item.verdict, validity, item.uid);
                if (applies && isProcessed(account, item.key))
                    continue; // applied by an earlier run that stopped before the mark
                if (applies && !options.dryRun)
                    remember(account, item.key);
                for (ReturnLine& line : lines) {
                    if (line.matched) {
                        line.lists = listsOf(line.address);
                        if (!options.dryRun)
                            applyAlone(line, now);
                    }
                    batchLines << line;
                }
            }
        };
        if (options.dryRun)
            work();
        else
            BroadcastSql::atomically(work);
        report.other += others;
        for (const ReturnLine& line : batchLines)
            report.count(line);
        report.lines += batchLines;
        if (!options.dryRun) {
            if (options.afterCommit)
                options.afterCommit();
            finish(session.imap(), *mailbox, toFinish);
            // A server that keeps no keywords still does not give them again while the folder
            // keeps its UIDVALIDITY: they are remembered.
            session.imap().setAside(toSetAside);
        }
        if (!options.progress.report(first + batchSize, QStringLiteral("Reading returns")))
            break;
    }
    return report;
}

} // namespace ReturnsProcessor
} // namespace corvane
