#pragma once

#include <QString>

namespace corvane {

/// A server's refusal that is about the sender, not the member: the account's quota or rate is
/// used (the run waits and sends the member later), or the account or its domain is blocked
/// (the run stops with the server's words). Neither is ever counted against the member,
/// suppressed or skipped.
struct SenderRefusal
{
    enum class Kind {
        None,    // an answer about the member, or no refusal at all
        Quota,   // the account's daily quota is used
        Rate,    // too much too fast: the account's rate or connections
        Blocked, // the account or its domain may not send
    };
    Kind kind = Kind::None;

    bool isWait() const { return kind == Kind::Quota || kind == Kind::Rate; }
    bool isBlocked() const { return kind == Kind::Blocked; }
};

namespace SenderRefusals {

/// What a reply of the server (its code and its text, enhanced status code included) says
/// about the sender; the providers' answers are kept in one table.
SenderRefusal classify(int replyCode, const QString& replyText);

/// Seconds a refusal of this kind makes the run wait when the plan cannot tell (the copies
/// of the last day are not known): an hour for the quota, a minute for the rate.
int fallbackWaitSeconds(SenderRefusal::Kind kind);

/// "The account NAME is blocked by its server: WORDS", the message a blocked run stops with.
QString blockedMessage(const QString& account, const QString& replyText);

} // namespace SenderRefusals
} // namespace corvane
