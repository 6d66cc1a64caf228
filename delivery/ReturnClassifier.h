#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace corvane {

/// What a message in the returns mailbox says about one recipient.
enum class ReturnKind { Hard, Soft, Complaint };

/// One address a return reports on: the kind and the status that says so ("5.1.1", "4.4.1",
/// or for a complaint the feedback type, "abuse").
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

    bool isReturn() const { return !addresses.isEmpty(); }
};

/// Recognises returns without any network: delivery status notifications (RFC 3464; each
/// Final-Recipient that failed with a 5.x.x status is a hard bounce, a 4.x.x failure or a
/// delay a soft one), feedback reports (RFC 5965; a complaint for the original recipient) and,
/// as a best effort, the common plain-text returns of a mail system quoting an SMTP
/// "5xx 5.x.x" answer with the address (a hard bounce). Anything else is not a return.
namespace ReturnClassifier {

ClassifiedReturn classify(const QByteArray& message);
/// The word the command line prints for a kind: "hard", "soft", "complaint".
QString kindWord(ReturnKind kind);

} // namespace ReturnClassifier
} // namespace corvane
