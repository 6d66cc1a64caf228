#pragma once

#include <QString>

namespace corvane {

/// The sender's name of a message header as typed: the header takes the name recipients see
/// beside the address, while the address itself comes from the delivery account. A user who
/// types "Club <news@club.example>" there means the two.
struct SenderName
{
    QString name;    ///< the typed text without the address and its brackets and quotes
    QString address; ///< the address found in the typed text, "" when it holds none

    /// Splits typed text into the name and an address written in it ("Name <address>",
    /// "\"Name\" <address>", "Name address", a bare address).
    static SenderName split(const QString& typed);

    /// "" when the typed name can go out with the account's address accountFrom; else what
    /// the user should change: only an address typed, or an address other than the account's.
    QString problem(const QString& accountFrom) const;
};

} // namespace corvane
