#pragma once

#include "returns/ReturnClassifier.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace corvane {

class CopyTokens;

/// One finding of a message in the returns mailbox: an address, what the message says of it,
/// and whether it answers a copy this database sent.
struct ReturnLine
{
    QString address;
    ReturnKind kind = ReturnKind::Hard;
    QString status;          // "5.1.1", a feedback type, "mailed request"
    bool matched = false;    // bound to a copy this database sent
    QString problem;         // why nothing was done: unmatched, or refused by the suppression list
    QString group;           // the broadcast of the copy it answers
    QString messageId;       // of the copy that came back, when quoted
    QStringList lists;       // the lists that hold the address (matched findings)
    bool suppressed = false; // this run put it on the suppression list
    bool setAside = false;   // a message that could not be read (no address; the reason)

    /// The word printed for it: the kind's word, "unmatched", or "other" for a message set
    /// aside.
    QString word() const;
    /// What is printed after the word: the problem when there is one, else the status.
    QString detail() const;
};

/// Binds what a message of the returns mailbox says to the copies this database sent, so that
/// nothing else can act on the lists. Each address a return names is bound to a copy through
/// ReturnBinding (a genuine token, the copy's keyed mark, or for copies sent before marks were
/// keyed, the group's unkeyed mark with the address recorded as sent then); an address bound to
/// nothing is unmatched, and a return that names one such address is applied to none of the
/// others either. A message that is not a return is a request to leave when it was mailed to
/// an unsubscribe address carrying a genuine token (or names one in its subject).
namespace ReturnMatching {

/// The findings of a classified message, each address once (its first finding), in the order
/// the message gives them; none when the message is neither a return nor a request to leave.
/// A delay is listed but never bound (it changes nothing either way). Reads the database.
QList<ReturnLine> findings(const ClassifiedReturn& message, const CopyTokens& tokens);

} // namespace ReturnMatching
} // namespace corvane
