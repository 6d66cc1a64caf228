/*
 * Keeps the rows of mainBroadGroup, where a row without a message puts a list into a group and a
 * row with one puts a message up for that list. Reads turn rows into BroadcastEntry values or
 * simple answers. Writes run inside BroadcastSql::atomically, and entriesChanged for the group is
 * emitted after it returns, so listeners reload finished work. A group must hold a list before
 * addMessage accepts a message for it. Further functions work out what the user is shown: menu
 * states, warnings and the question before a repeated send.
 */
#include "broadcast/EntryService.h"

#include "broadcast/BroadcastSql.h"
#include "broadcast/EntrySchedule.h"
#include "broadcast/GroupService.h"
#include "datastore/ChangeNotifier.h"
#include "datastore/Statement.h"

#include <QFileInfo>

namespace corvane {

// Splits on LF and then drops CR, so text with either line ending works: "a.pdf\r\nb.pdf\r\n"
// gives "a.pdf", "b.pdf" and an empty last piece, which is skipped. Spaces around a path are kept;
// trimming only decides whether a line is blank.
QStringList BroadcastEntry::attachments() const
{
    QStringList paths;
    for (const QString& line : attachment.split(QLatin1Char('\n'))) {
        const QString path = QString(line).remove(QLatin1Char('\r'));
        if (!path.trimmed().isEmpty())
            paths << path;
    }
    return paths;
}

namespace EntryService {
namespace {

// The order here must match the field order of BroadcastEntry, because entryOf fills the struct by
// position. A column added or moved in one place alone would put values into the wrong fields
// without a compile error, as all of them are text.
const QString EntryColumns = QStringLiteral(
    "BroadGroup, [List], Message, DeliveryAcc, [Date], TotalSent, Originator, [To], Subject, "
    "Attachment, Filename");

BroadcastEntry entryOf(const Statement& row)
{
    return {row.text(0), row.text(1), row.text(2), row.text(3), row.text(4), row.text(5),
            row.text(6), row.text(7), row.text(8), row.text(9), row.text(10)};
}

// A list row's message is empty; older files may hold NULL there.
const QString MessageIs = QStringLiteral("ifnull(Message,'')=?");

} // namespace

// An empty message sorts before any file name, so a list row comes ahead of that list's messages.
// The rowid settles ties between rows with the same list and message, which keeps the order steady
// from one load to the next.
QList<BroadcastEntry> load(const QString& group)
{
    QList<BroadcastEntry> entries;
    Statement rows =
        BroadcastSql::prepare(QStringLiteral("SELECT %1 FROM mainBroadGroup WHERE BroadGroup=? "
                                             "ORDER BY [List], ifnull(Message,''), rowid")
                                  .arg(EntryColumns),
                              {group});
    while (rows.step())
        entries.append(entryOf(rows));
    return entries;
}

// Takes the lowest rowid when several rows share the key, the same row that updateHeader and
// replaceAccount change for a message. When nothing matches, entry keeps whatever the caller had
// in it.
bool find(const EntryKey& key, BroadcastEntry& entry)
{
    Statement row = BroadcastSql::prepare(
        QStringLiteral("SELECT %1 FROM mainBroadGroup WHERE BroadGroup=? AND [List]=? AND %2 "
                       "ORDER BY rowid LIMIT 1")
            .arg(EntryColumns, MessageIs),
        {key.group, key.list, key.message});
    if (!row.step())
        return false;
    entry = entryOf(row);
    return true;
}

// Looks across all groups, since the group is not part of the condition. Rows with a NULL or empty
// account are left out, so an empty result can also mean that matching rows name no account.
QStringList messageAccounts(const QString& list, const QString& message)
{
    QStringList accounts;
    Statement rows = BroadcastSql::prepare(
        QStringLiteral("SELECT DISTINCT DeliveryAcc FROM mainBroadGroup WHERE [List]=? AND "
                       "Message=? AND ifnull(DeliveryAcc,'')<>'' ORDER BY DeliveryAcc"),
        {list, message});
    while (rows.step())
        accounts << rows.text(0);
    return accounts;
}

long long memberCount(const QString& list)
{
    return BroadcastSql::count(QStringLiteral("SELECT count(*) FROM Emails WHERE List_ID=?"),
                               {list});
}

bool listExists(const QString& list)
{
    return BroadcastSql::count(QStringLiteral("SELECT count(*) FROM List_Names WHERE lstName=?"),
                               {list}) > 0;
}

bool anyMessage()
{
    return BroadcastSql::count(QStringLiteral("SELECT count(*) FROM mainBroadGroup WHERE "
                                              "ifnull(Message,'')<>''"),
                               {}) > 0;
}

// Both an empty total and "0" count as not sent, so a run that reached nobody does not make this
// true.
bool anySent()
{
    // TotalSent is a decimal text: empty when never sent.
    return BroadcastSql::count(QStringLiteral("SELECT count(*) FROM mainBroadGroup WHERE "
                                              "ifnull(Message,'')<>'' AND "
                                              "ifnull(TotalSent,'') NOT IN ('','0')"),
                               {}) > 0;
}

// Counts message rows as well as list rows, so addList answers Duplicate even where the list is
// present only through a message.
bool groupHasList(const QString& group, const QString& list)
{
    return BroadcastSql::count(QStringLiteral("SELECT count(*) FROM mainBroadGroup WHERE "
                                              "BroadGroup=? AND [List]=?"),
                               {group, list}) > 0;
}

bool messageExists(const QString& group, const QString& list, const QString& message)
{
    return BroadcastSql::count(QStringLiteral("SELECT count(*) FROM mainBroadGroup WHERE "
                                              "BroadGroup=? AND [List]=? AND Message=?"),
                               {group, list, message}) > 0;
}

// An empty text stands for success. The return after the switch covers a value outside the listed
// enumerators.
QString outcomeMessage(AddOutcome outcome)
{
    switch (outcome) {
    case AddOutcome::Added:
        return QString();
    case AddOutcome::Duplicate:
        return QStringLiteral("This entry already exists in the group.");
    case AddOutcome::NoSuchGroup:
        return QStringLiteral("No Broadcast group available!");
    case AddOutcome::NoSuchList:
        return QStringLiteral("List is no longer found on the database, please select another "
                              "list.");
    case AddOutcome::ListNotInGroup:
        return QStringLiteral("Please right click on the Email List column\r\nto insert a list "
                              "first.");
    case AddOutcome::NoSuchAccount:
        return QStringLiteral("The delivery account for this message was deleted, click "
                              "'OK'\r\nto choose a new delivery account.");
    case AddOutcome::TooManyAttachments:
        return QStringLiteral("You are allowed to attach a maximum of 3 files only.");
    }
    return QString();
}

// The checks and the insert share one atomically block, so the answer still holds when the row is
// written. The first failed check decides the outcome: an unknown group is reported even if the
// list is unknown too.
AddOutcome addList(const QString& group, const QString& list)
{
    AddOutcome outcome = AddOutcome::Added;
    BroadcastSql::atomically([&] {
        if (!GroupService::exists(group))
            outcome = AddOutcome::NoSuchGroup;
        else if (!listExists(list))
            outcome = AddOutcome::NoSuchList;
        else if (groupHasList(group, list))
            outcome = AddOutcome::Duplicate;
        else
            BroadcastSql::run(
                QStringLiteral("INSERT INTO mainBroadGroup (BroadGroup, [List]) VALUES (?, ?)"),
                {group, list});
    });
    // A refused addition changed nothing, so nothing is announced.
    if (outcome == AddOutcome::Added)
        emit ChangeNotifier::instance().entriesChanged(group);
    return outcome;
}

// Checks run from the attachments to the group, its list, the file name and finally the account,
// and the first failure is returned. Date and TotalSent are not in the INSERT, which leaves the
// new row marked as never sent.
AddOutcome addMessage(const BroadcastEntry& e)
{
    // Needs no database, so it is settled before the transaction starts. Three paths pass and a
    // fourth is refused; blank lines do not count.
    if (e.attachments().size() > MaxAttachments)
        return AddOutcome::TooManyAttachments;
    AddOutcome outcome = AddOutcome::Added;
    BroadcastSql::atomically([&] {
        if (!GroupService::exists(e.group))
            outcome = AddOutcome::NoSuchGroup;
        else if (!groupHasList(e.group, e.list))
            outcome = AddOutcome::ListNotInGroup;
        else if (e.message.isEmpty() || messageExists(e.group, e.list, e.message))
            outcome = AddOutcome::Duplicate;
        else if (!checkAccount(e.deliveryAccount))
            outcome = AddOutcome::NoSuchAccount;
        else
            BroadcastSql::run(QStringLiteral("INSERT INTO mainBroadGroup (BroadGroup, [List], "
                                             "Message, DeliveryAcc, Originator, [To], Subject, "
                                             "Attachment, Filename) VALUES (?, ?, ?, ?, ?, ?, ?, "
                                             "?, ?)"),
                              {e.group, e.list, e.message, e.deliveryAccount, e.originator, e.to,
                               e.subject, e.attachment, e.filename});
    });
    if (outcome == AddOutcome::Added)
        emit ChangeNotifier::instance().entriesChanged(e.group);
    return outcome;
}

// Changes the header fields only; the group, list, message name, delivery account and sending
// totals stay as they are.
bool updateHeader(const EntryKey& key, const MessageHeader& h)
{
    long long changed = 0;
    BroadcastSql::atomically([&] {
        // The inner SELECT limits the change to one row even if the key occurs twice. With no
        // match min(rowid) is NULL, the comparison selects nothing, and the count of 0 becomes the
        // false result.
        changed = BroadcastSql::run(
            QStringLiteral("UPDATE mainBroadGroup SET Originator=?, [To]=?, Subject=?, "
                           "Attachment=?, Filename=? WHERE rowid=(SELECT min(rowid) FROM "
                           "mainBroadGroup WHERE BroadGroup=? AND [List]=? AND Message=?)"),
            {h.originator, h.to, h.subject, h.attachment, h.filename, key.group, key.list,
             key.message});
    });
    if (changed > 0)
        emit ChangeNotifier::instance().entriesChanged(key.group);
    return changed > 0;
}

// Stores the account name as given and does not call checkAccount, so the caller has to pass one
// that exists. Picks its row by the lowest rowid, as updateHeader does.
bool replaceAccount(const EntryKey& key, const QString& account)
{
    long long changed = 0;
    BroadcastSql::atomically([&] {
        changed = BroadcastSql::run(
            QStringLiteral("UPDATE mainBroadGroup SET DeliveryAcc=? WHERE rowid=(SELECT "
                           "min(rowid) FROM mainBroadGroup WHERE BroadGroup=? AND [List]=? AND "
                           "Message=?)"),
            {account, key.group, key.list, key.message});
    });
    if (changed > 0)
        emit ChangeNotifier::instance().entriesChanged(key.group);
    return changed > 0;
}

// Takes the list row and all message rows of that list in the group. Sent records and schedules go
// in the same transaction; left behind, they would apply again if the same list were later put
// back into the group. The change is announced even when no row matched.
void removeList(const QString& group, const QString& list)
{
    BroadcastSql::atomically([&] {
        BroadcastSql::run(
            QStringLiteral("DELETE FROM mainBroadGroup WHERE BroadGroup=? AND [List]=?"),
            {group, list});
        BroadcastSql::run(QStringLiteral("DELETE FROM sendlist WHERE broadgroup=? AND list_id=?"),
                          {group, list});
        EntrySchedule::removeFor(group, list);
    });
    emit ChangeNotifier::instance().entriesChanged(group);
}

// Matches by group, list and message name, so duplicates of the key all go, unlike updateHeader,
// which touches just the first. The sent records and the schedule of the message are removed with
// it.
void removeMessage(const EntryKey& key)
{
    BroadcastSql::atomically([&] {
        BroadcastSql::run(QStringLiteral("DELETE FROM mainBroadGroup WHERE BroadGroup=? AND "
                                         "[List]=? AND Message=?"),
                          {key.group, key.list, key.message});
        BroadcastSql::run(QStringLiteral("DELETE FROM sendlist WHERE broadgroup=? AND list_id=? "
                                         "AND message=?"),
                          {key.group, key.list, key.message});
        EntrySchedule::removeFor(key.group, key.list, key.message);
    });
    emit ChangeNotifier::instance().entriesChanged(key.group);
}

bool headerComplete(const QString& from, const QString& to)
{
    return !from.isEmpty() || !to.isEmpty();
}

// Takes the number already added, not the number after adding: 2 still allows one more, 3 does
// not.
bool canAttachMore(int added)
{
    return added < MaxAttachments;
}

// The closing CR LF puts the next path on its own line, so box should be empty or end in CR LF
// already. attachments() reads this format back.
QString appendAttachment(const QString& box, const QString& path)
{
    return box + path + QStringLiteral("\r\n");
}

// With a list count of "100", a total of "40" offers restart, while "100", "120" and an empty
// total offer send. The heading row and rows without a message return with everything disabled.
MessageMenuState messageMenu(int row, const QString& messageCell, const QString& totalSent,
                             const QString& listCount)
{
    MessageMenuState state;
    if (row == 0 || messageCell.isEmpty())
        return state;
    state.view = state.remove = state.viewAccount = true;
    // More sent than the list holds now: members were deleted after the run, which reached
    // the end; there is nothing to continue.
    bool numbers = false;
    // The left side of && is evaluated first, so numbers is set before it is read. A total that is
    // not a number leaves this false, and the text comparison below then decides alone.
    const bool pastTheEnd =
        totalSent.trimmed().toLongLong(&numbers) > listCount.toLongLong() && numbers;
    state.restart = !totalSent.isEmpty() && totalSent != listCount && !pastTheEnd;
    state.send = !state.restart;
    return state;
}

// Returns an empty text for an unknown key, a list row, or a total that is zero or not a number,
// since toLongLong gives 0 for text it cannot read.
QString sendAgainQuestion(const EntryKey& key)
{
    BroadcastEntry entry;
    if (!find(key, entry) || entry.isListRow())
        return QString();
    const long long received = entry.totalSent.trimmed().toLongLong();
    if (received <= 0)
        return QString();
    const QString members =
        received == 1 ? QStringLiteral("1 member") : QStringLiteral("%1 members").arg(received);
    // Without a stored date the whole " on ..." part drops out and the sentence still reads
    // correctly.
    const QString when = entry.date.trimmed().isEmpty()
                             ? QString()
                             : QStringLiteral(" on %1").arg(entry.date.trimmed());
    // The three values go into one arg call, which fills the markers in a single pass. Chained
    // calls would also replace a "%2" or "%3" that happens to stand in a list name or date.
    return QStringLiteral("This message was already sent%1 and received by %2 of the list %3.\r\n"
                          "Send it again to every member of the list?")
        .arg(when, members, entry.list);
}

// Reports the first problem only, in the order message, file, group. A path that names a folder
// counts as a missing file.
Readiness checkReady(const QString& messagePath, const QString& group)
{
    if (messagePath.isEmpty())
        return Readiness::NoMessage;
    if (!QFileInfo(messagePath).isFile())
        return Readiness::MissingFile;
    if (group.isEmpty())
        return Readiness::NoGroup;
    return Readiness::Ready;
}

QString readinessMessage(Readiness readiness)
{
    switch (readiness) {
    case Readiness::Ready:
        return QString();
    case Readiness::NoMessage:
        return QStringLiteral("Please click on the message that you'd like to send.");
    case Readiness::MissingFile:
        return QStringLiteral("Broadcast manager could not find the message, please make sure "
                              "that the message exists.");
    case Readiness::NoGroup:
        return QStringLiteral("No Broadcast group available!");
    }
    return QString();
}

// Also called by addMessage inside its transaction, so a message is not stored under an account
// that has no row in DeliverAccount.
bool checkAccount(const QString& account)
{
    return BroadcastSql::count(QStringLiteral("SELECT count(*) FROM DeliverAccount WHERE "
                                              "BroadAccount=?"),
                               {account}) > 0;
}

} // namespace EntryService
} // namespace corvane
