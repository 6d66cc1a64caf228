#pragma once

#include "broadcast/EntryService.h"
#include "compose/MessagePictures.h"

#include <QList>
#include <QString>

namespace corvane {

/// One member's copy as the recipient's mail program gets it, to be looked at before sending:
/// the HTML part exactly as the copy carries it (merged, written by EmailHtmlWriter, pictures
/// by cid:) and the text part. Nothing is recorded and nothing is sent.
struct ReceivedCopy
{
    QString member; // whose copy it is
    QString html;   // the HTML part; empty for a plain-text message
    QString text;   // the text part; empty when the account sends HTML without one
    QList<MessagePictures::Picture> pictures; // the files behind the cid: addresses

    /// The copy of a broadcast entry for the member with that address (empty: the list's
    /// first member), made as a run makes it (CopyComposer). Throws Error when the entry, its
    /// account, its message file or the member cannot be found, or no copy can be made.
    static ReceivedCopy ofEntry(const EntryKey& key, const QString& address = QString());

    /// The copy of a message being edited (HTML or plain text), merged with the first member
    /// of a list; a message without an account has no unsubscribe address or postal address to
    /// fill in, so those tokens stay. Pictures are read from folder. Throws Error when the list
    /// has no members.
    static ReceivedCopy ofMessage(const QString& message, bool isHtml, const QString& list,
                                  const QString& folder);
};

} // namespace corvane
