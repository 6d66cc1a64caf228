#pragma once

#include "broadcast/CopyTokens.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace corvane {

struct ClassifiedReturn;

/// The copies a return can be about, each named by something only this database can make:
/// the copies its genuine tokens name (the return path it came back to, the quoted copy's
/// envelope sender and links), and the copy whose keyed mark its quoted Message-ID carries
/// (an address recorded as sent in the broadcast the mark was made for). An unkeyed mark, as
/// copies carried before marks were keyed, binds only members recorded as sent in its group
/// before then and never since, in any broadcast: a member sent to since is answered by a
/// keyed mark or a token, never by the group's name alone.
class ReturnBinding
{
public:
    /// Reads the database's moment of keyed marks; tokens checks and marks.
    ReturnBinding(const ClassifiedReturn& message, const CopyTokens& tokens);

    /// The broadcast of the copy sent to the address that the return answers; nothing when
    /// the binding does not cover the address. One look-up of the address's sendlist records.
    std::optional<QString> groupOf(const QString& address) const;
    /// The address of the one copy the tokens name; "" when they name none or several.
    QString onlyCopy() const;

private:
    struct Sent
    {
        QString group;
        QDateTime when; // invalid when the record's time cannot be read
    };
    QList<Sent> sentTo(const QString& address) const;

    const CopyTokens& m_tokens;
    QList<TokenedCopy> m_copies;
    QString m_mark;         // the quoted Message-ID's mark, keyed or not
    QString m_unkeyedGroup; // the group of an unkeyed mark
    QDateTime m_keyedSince; // when this database began to key its marks
};

} // namespace corvane
