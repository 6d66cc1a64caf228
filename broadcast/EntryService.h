#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace corvane {

/// The key of one broadcast entry: group, list and message file name (empty for a list row).
struct EntryKey
{
    QString group;
    QString list;
    QString message;
};

/// One row of mainBroadGroup: a list row (no message) or a message row with its header.
struct BroadcastEntry
{
    QString group;           // BroadGroup
    QString list;            // List
    QString message;         // Message: the file name only
    QString deliveryAccount; // DeliveryAcc
    QString date;            // Date of the last successful send ("" when never sent)
    QString totalSent;       // TotalSent as decimal text ("" when never sent)
    QString originator;      // sender display name (the header's "From:")
    QString to;              // the header's "To:"
    QString subject;
    QString attachment; // one path per line, each line ending in CR LF
    QString filename;   // the message file's full path

    bool isListRow() const { return message.isEmpty(); }
    EntryKey key() const { return {group, list, message}; }
    /// The attachment paths, one per non-empty line.
    QStringList attachments() const;
};

/// The header of a message row, as the header window edits it.
struct MessageHeader
{
    QString originator;
    QString to;
    QString subject;
    QString attachment;
    QString filename;
};

/// Broadcast entries: list rows and message rows of a group, with the checks the manager runs
/// before a message is viewed, sent or restarted.
namespace EntryService {

constexpr int MaxAttachments = 3;

enum class AddOutcome {
    Added,
    Duplicate,
    NoSuchGroup,
    NoSuchList,
    ListNotInGroup,
    NoSuchAccount,
    TooManyAttachments,
};
/// The program's message for a refused addition ("" for Added).
QString outcomeMessage(AddOutcome outcome);

/// The group's entries in the manager's order: by list, then message (a list row first).
QList<BroadcastEntry> load(const QString& group);
/// The entry of that key, if any (list rows have an empty message).
bool find(const EntryKey& key, BroadcastEntry& entry);

/// The delivery accounts of the list's message rows for that message file name, in every
/// group, each once (by name).
QStringList messageAccounts(const QString& list, const QString& message);

/// Members of a list (rows of Emails).
long long memberCount(const QString& list);
bool listExists(const QString& list);
/// True when the group holds the list, as a list row or through a message row.
bool groupHasList(const QString& group, const QString& list);
/// True when the group's list already holds a message of that file name (any folder).
bool messageExists(const QString& group, const QString& list, const QString& message);

/// True when any group holds a message row (a message was written and put up for sending).
bool anyMessage();
/// True when any message row was sent to at least one member.
bool anySent();

/// Adds a list row; refuses an unknown group or list and a list the group already holds.
AddOutcome addList(const QString& group, const QString& list);
/// Adds a message row (Date and TotalSent stay empty) for a list the group holds. Refuses a
/// file name the group's list already holds, an unknown account and more than three
/// attachments; nothing is written then. Every header field may be empty (the header window
/// asks for From or To itself, see headerComplete; the command line asks for neither).
AddOutcome addMessage(const BroadcastEntry& entry);
/// Rewrites the header of an existing message row; false when there is no such row.
bool updateHeader(const EntryKey& key, const MessageHeader& header);
/// Gives exactly the entry of that key a new delivery account; false when there is none.
bool replaceAccount(const EntryKey& key, const QString& account);
/// Removes the group's rows for the list and the record of what was sent for them, in one
/// transaction; the list itself and other groups stay.
void removeList(const QString& group, const QString& list);
/// Removes one message row and its sendlist rows, in one transaction; the list row and the
/// message file stay.
void removeMessage(const EntryKey& key);

/// True when the header window may save a header: From or To (or both) filled.
bool headerComplete(const QString& from, const QString& to);
/// True when another attachment may be added after `added` ones in one opening.
bool canAttachMore(int added);
/// The attachment box text after one more path: the path followed by CR LF.
QString appendAttachment(const QString& box, const QString& path);

/// How the message context menu is enabled for a clicked row.
struct MessageMenuState
{
    bool view = false;        // "View this message"
    bool remove = false;      // "Remove this message"
    bool viewAccount = false; // "View this broadcast delivery account"
    bool restart = false;     // "Restart or resend this message"
    bool send = false;        // "Send this message"
    bool operator==(const MessageMenuState&) const = default;
};
/// Restart is offered when the entry was sent part way (total sent set and, compared as
/// text, different from the list's member count, but not a greater number: a list that lost
/// members after the run was sent to the end); send in every other case. Only message
/// rows (not the heading row, row 0) get any of the five.
MessageMenuState messageMenu(int row, const QString& messageCell, const QString& totalSent,
                             const QString& listCount);

/// The question asked before "Send this message" sends an entry that went out before to the
/// whole list again, naming when it was sent and how many copies the server accepted; "" when
/// the entry was never sent (no TotalSent above 0), so it goes without asking.
QString sendAgainQuestion(const EntryKey& key);

/// Answers of the check run before a message is viewed, sent or restarted.
enum class Readiness { Ready, NoMessage, MissingFile, NoGroup };
/// Checks that a message was chosen, that its file still exists and that a group is shown.
Readiness checkReady(const QString& messagePath, const QString& group);
/// The warning for a readiness answer ("" for Ready).
QString readinessMessage(Readiness readiness);
/// True when the delivery account still exists (the check before send, restart and view).
bool checkAccount(const QString& account);

} // namespace EntryService
} // namespace corvane
