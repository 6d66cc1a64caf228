#pragma once

#include "core/Progress.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane {

/// Why an address is never sent to again.
enum class SuppressionReason { Unsubscribed, HardBounce, Complaint, Manual };

/// One suppressed address with what is known of it: when it was added and, for a return, the
/// broadcast group and Message-ID of the copy it answered.
struct Suppression
{
    QString address;
    SuppressionReason reason = SuppressionReason::Manual;
    QDateTime date;
    QString note;
    QString group;
    QString messageId;
};

/// The addresses that no broadcast sends to, whatever list holds them: people who
/// unsubscribed or complained, addresses that bounced for good, and those added by hand.
/// Addresses compare without regard to letter case in every script, by their CaseFold key
/// (also in SQL: Suppression.EmailKey = FoldCase(address)). Every change is one transaction
/// and is announced through ChangeNotifier::suppressionsChanged.
namespace SuppressionList {

/// The reason's word as the command line and the table spell it: "unsubscribed", "bounce",
/// "complaint", "manual".
QString reasonWord(SuppressionReason reason);
/// The reason as a window shows it: "Unsubscribed", "Hard bounce", "Complaint", "Manual".
QString reasonCaption(SuppressionReason reason);
/// The reason of a word (letter case ignored; "hard bounce" also reads as a bounce).
std::optional<SuppressionReason> reasonOf(const QString& word);

/// True when the address is suppressed.
bool contains(const QString& address);
/// Adds the entry (inside the caller's transaction when one is open); an address already
/// suppressed keeps its first entry. Answers whether it was added. Throws Error for an address that
/// is empty or not an e-mail address.
bool add(const Suppression& entry);
/// Adds each address with the reason (today's date); answers how many were new. Invalid
/// addresses throw Error before anything is added.
int add(const QStringList& addresses, SuppressionReason reason, const QString& note = {});
/// Removes the addresses; answers how many were suppressed.
int remove(const QStringList& addresses);
/// Every entry, ordered by address.
QList<Suppression> all();
/// The CaseFold key of every suppressed address, for marking many members at once.
QSet<QString> foldedAddresses();
/// Number of suppressed addresses.
long long count();
/// Adds every address found in a text file, as the text import finds them, with reason
/// manual; answers how many were new. File errors throw Error.
int importFile(const QString& path, const Progress& progress = {});
/// Writes one address per line, with reason and date separated by TABs, to a UTF-8 file;
/// answers the number written.
long long exportFile(const QString& path);

} // namespace SuppressionList
} // namespace corvane
