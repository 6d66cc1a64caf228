#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace corvane {

/// What a message in the returns mailbox says about one recipient: a permanent failure, a
/// temporary one, a warning that delivery is still being tried (which changes nothing), a
/// complaint, or a request to leave the list mailed to the unsubscribe address.
enum class ReturnKind { Hard, Soft, Delayed, Complaint, Unsubscribed };

/// One address a return reports on: the kind and the status that says so ("5.1.1", "4.4.1",
/// or for a complaint the feedback type, "abuse"). The address is empty when a mail system's
/// return names none (only the copy's token can then tell whom it is about).
struct ReturnedAddress
{
    QString address;
    ReturnKind kind = ReturnKind::Hard;
    QString status;
};

/// A message of the returns mailbox, classified. No addresses: not a return.
struct ClassifiedReturn
{
    QList<ReturnedAddress> addresses;
    QString originalMessageId; // of the copy that came back, without <>; "" when not quoted
    QString messageId;         // of the return itself, without <>
    /// Words of the form of a copy's token anywhere in the message (its own addresses, the
    /// quoted copy's envelope sender, headers and links), at most MaxTokens.
    QStringList tokens;
    /// Those in the addresses the message was sent to and in its subject: where a request to
    /// leave, mailed to leave+TOKEN@…, carries its token.
    QStringList requestTokens;

    bool isReturn() const { return !addresses.isEmpty(); }
};

/// Recognises returns without any network: delivery status notifications (RFC 3464; each
/// Final-Recipient that failed with a 5.x.x status is a hard bounce, a 4.x.x failure a soft
/// one, "Action: delayed" a delay), feedback reports (RFC 5965; a complaint for the original
/// recipient) and, as a best effort, the common plain-text returns of a mail system quoting an
/// SMTP "5xx 5.x.x" answer (a hard bounce, for the address given with it if any). Anything else
/// is not a return. Reading a message takes time in proportion to its size.
namespace ReturnClassifier {

/// Token-shaped words kept per message: a genuine message holds a few.
constexpr int MaxTokens = 50;

ClassifiedReturn classify(const QByteArray& message);
/// The word the command line prints for a kind: "hard", "soft", "delayed", "complaint",
/// "unsubscribed".
QString kindWord(ReturnKind kind);

} // namespace ReturnClassifier
} // namespace corvane
