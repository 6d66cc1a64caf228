#pragma once

#include "broadcast/AccountDeliverability.h"
#include "broadcast/AccountService.h"
#include "broadcast/EntryService.h"
#include "compose/ListUnsubscribe.h"
#include "compose/MessagePictures.h"
#include "compose/MimeMessage.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace corvane {

class CopyTokens;
class DkimSigner;
struct MemberFields;
enum class TokenKind;

/// How each member's copy of a broadcast entry is put together for the wire: sender, reply-to,
/// recipient and merged subject; the merged body with <<Unsubscribe>> filled in; the entry's
/// attachments (stored one per line, CR LF or LF); the pictures the HTML takes from the
/// message's folder; the account's List-Unsubscribe addresses, text alternative and DKIM key.
/// When the account has a return path or an unsubscribe address without merge fields, each copy
/// carries the member's tokens (see CopyTokens): in the envelope sender (return path +TOKEN) and
/// in the unsubscribe addresses (…/TOKEN, leave+TOKEN@…). Every copy's Message-ID carries
/// the copy's keyed mark (CopyTokens::mark), whatever the account.
class CopyComposer
{
public:
    /// Reads the account's deliverability settings.
    CopyComposer(const BroadcastEntry& entry, const DeliveryAccount& account);
    ~CopyComposer();

    /// The checks a run makes before its first member, so that nothing is sent when a copy
    /// would fail or go out wrong: the account's settings are of the right form, its DKIM key
    /// can be read (it is kept for the run), every picture the message takes from the disk
    /// exists, and a message that uses <<Unsubscribe>> has an address to give. Throws
    /// corvane::Error naming the setting or file. Then prepares the run's copies from the
    /// message: its pictures are found here, in the message file alone, once.
    void checkBeforeRun(const QString& messageText);

    /// The member's body: the message merged (values HTML-escaped in HTML), with <<Unsubscribe>>
    /// replaced by the member's unsubscribe address; what the preview shows. Throws
    /// corvane::Error when the message uses <<Unsubscribe>> and the account has no unsubscribe
    /// address (as a run would), or when the member's values cannot make a copy.
    QString mergeBody(const QString& messageText, const MemberFields& member, bool isHtml) const;

    /// One member's copy of the run prepared by checkBeforeRun: the body to write to the copy
    /// file (pictures already referred to by cid:), and the message that carries it once
    /// written (MimeMessage::setBodyFile with the message's bodyFormat()). Throws
    /// corvane::Error when the member's values cannot make a copy; that member alone is
    /// concerned.
    struct Copy
    {
        QString body;
        MimeMessage message;
    };
    Copy copyFor(const MemberFields& member);

    /// The member's copy; its body is read from bodyPath (the merged copy) when it is sent.
    /// What all copies of a run share (sender, attachments, pictures, signer) is put together
    /// once, by checkBeforeRun. A copy with tokens is recorded first, so that its tokens are
    /// good from the moment it leaves (throws corvane::Error when the database refuses).
    MimeMessage compose(const MemberFields& member, const QString& bodyPath, bool isText);

    /// Copies made only to be looked at or measured, never sent, leave no record of their
    /// tokens: the database stays as it was.
    void setRecordsTokens(bool records) { m_recordsTokens = records; }

private:
    MimeMessage sharedParts() const;
    bool isHtml() const;
    void checkUnsubscribe(const QString& messageText, bool isHtml) const;
    QString tokenFor(const MemberFields& member, TokenKind kind) const;
    ListUnsubscribe::Addresses unsubscribeFor(const MemberFields& member) const;

    BroadcastEntry m_entry;
    DeliveryAccount m_account;
    Deliverability m_settings;
    QStringList m_columnNames; // the list's names of Data1 … Data10 (ColumnLabels)
    std::shared_ptr<const DkimSigner> m_signer;
    QString m_preparedBody; // the message with its pictures referred to by cid:
    QList<MessagePictures::Picture> m_pictures;
    std::unique_ptr<MimeMessage> m_shared; // the parts every copy of the run has in common
    std::unique_ptr<CopyTokens> m_tokens;  // the marks of every copy, and their tokens
    bool m_carriesTokens = false;          // the account's settings give copies tokens
    bool m_recordsTokens = true;
};

} // namespace corvane
