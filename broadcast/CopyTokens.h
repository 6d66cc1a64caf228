#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace corvane {

class Statement;

/// What a token stands for: the envelope sender of a copy (where its returns go) or its
/// unsubscribe links.
enum class TokenKind { ReturnPath, Unsubscribe };

/// The copy that a genuine token names: the member's address and the broadcast group.
struct TokenedCopy
{
    QString address;
    QString group;
};

/// Short signed tokens that tie a return or an unsubscribe request to one copy: HMAC-SHA256
/// with the database's secret over the member's address, the group and the kind. A token is 32
/// characters of lower-case base32 (letters and the digits 2-7: safe in a URL and in the local
/// part of an address, and unharmed by mail systems that change the letter case of addresses).
/// Its first half is a key of the copy, its second half the signature; the address cannot be
/// read from it, and changing any character makes it worthless. A token is checked against the
/// copies recorded when they were sent, so only a copy this database sent can be named.
/// Each use (a token's two halves, the Message-ID's mark) signs with a label of its own, so
/// that one can never stand for another.
class CopyTokens
{
public:
    static constexpr int Length = 32;
    static constexpr int MarkLength = 16;

    /// The tokens of the open database (its secret is read once, here).
    CopyTokens();
    ~CopyTokens();
    CopyTokens(const CopyTokens&) = delete;
    CopyTokens& operator=(const CopyTokens&) = delete;

    /// The token of the member's copy of a broadcast for one use (letter case of address and
    /// group makes no difference).
    QString token(const QString& address, const QString& group, TokenKind kind) const;
    /// Records that a copy for the address goes out in the group, so that its tokens can be
    /// checked later. Records each copy once, however often it is called; call it before the
    /// copy is handed to the server.
    void record(const QString& address, const QString& group);
    /// The copy the token names, when the token is genuine for that use; nothing for a damaged
    /// or forged token, one of another database or of another use.
    std::optional<TokenedCopy> check(const QString& token, TokenKind kind) const;

    /// The mark of the member's copy of a broadcast that its Message-ID carries (see
    /// BroadcastTag): MarkLength characters of the same base32, a signature made with the
    /// database's secret over the address and the group, so that only this database can make
    /// it and it names one copy. Unlike a token it needs no record: a return is checked
    /// against the copies recorded as sent.
    QString mark(const QString& address, const QString& group) const;
    /// True when mark is the mark of the member's copy in the group.
    bool isMark(const QString& mark, const QString& address, const QString& group) const;

    /// True when the text has the form of a token (letter case ignored).
    static bool hasShape(const QString& text);
    /// The words of a text that have the form of a token (bounded by anything but letters and
    /// digits: bounce+TOKEN@…, …/u/TOKEN, a subject "unsubscribe TOKEN"), in lower case.
    static QStringList candidatesIn(const QString& text);

private:
    QByteArray mac(const QByteArray& label, const QString& address, const QString& group) const;

    QByteArray m_key;
    std::unique_ptr<Statement> m_insert; // prepared on the first record
};

} // namespace corvane
