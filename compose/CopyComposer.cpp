/*
 * Builds one member's copy of a broadcast from the entry, the delivery account and the account's
 * deliverability settings. checkBeforeRun validates these and prepares what the copies have in
 * common: the signer, the pictures, the body and a shared message. copyFor then merges the
 * prepared body for a member, and compose copies the shared message and adds what belongs to that
 * member. compose can build the shared parts itself when they are not prepared, but copyFor relies
 * on the prepared body, so checkBeforeRun must run before it.
 */
#include "compose/CopyComposer.h"

#include "broadcast/CopyTokens.h"
#include "compose/DkimSigner.h"
#include "compose/ListUnsubscribe.h"
#include "compose/MessageMerge.h"
#include "compose/MessagePictures.h"
#include "compose/MimeMessage.h"
#include "core/Error.h"
#include "lists/ColumnLabels.h"
#include "messages/MergeTokens.h"

#include <QFileInfo>
#include <QUuid>

namespace corvane {
namespace {

QString messageFolder(const BroadcastEntry& entry)
{
    return QFileInfo(entry.filename).absolutePath();
}

// Copies carry tokens when returns come back to a return path, or when an unsubscribe address
// has no merge fields of its own to tell members apart.
bool usesTokens(const Deliverability& settings)
{
    auto plain = [](const QString& setting) {
        return !setting.trimmed().isEmpty() && !ListUnsubscribe::hasMergeFields(setting);
    };
    return !settings.returnPath.trimmed().isEmpty() || plain(settings.unsubscribeMailto) ||
           plain(settings.unsubscribeUrl);
}

// bounce@shop.example -> bounce+TOKEN@shop.example
QString withToken(const QString& address, const QString& token)
{
    const QString trimmed = address.trimmed();
    const qsizetype at = trimmed.lastIndexOf(QLatin1Char('@'));
    return trimmed.left(at) + QLatin1Char('+') + token + trimmed.mid(at);
}

} // namespace

// The settings are read once, here. usesTokens reads m_settings, so that member must be declared
// before m_carriesTokens: members are initialised in the order of their declaration.
CopyComposer::CopyComposer(const BroadcastEntry& entry, const DeliveryAccount& account)
    : m_entry(entry)
    , m_account(account)
    , m_settings(AccountDeliverability::read(account.name))
    , m_columnNames(ColumnLabels::of(entry.list))
    , m_tokens(std::make_unique<CopyTokens>())
    , m_carriesTokens(usesTokens(m_settings))
{
}

// Gives "" when no setting needs a token. The kind keeps a member's unsubscribe token apart from
// the one for the return path.
QString CopyComposer::tokenFor(const MemberFields& member, TokenKind kind) const
{
    return m_carriesTokens ? m_tokens->token(member.emailAdd(), m_entry.group, kind) : QString();
}

// Used for both the link in the body and the List-Unsubscribe header, so the two are built from
// the same settings and token kind.
ListUnsubscribe::Addresses CopyComposer::unsubscribeFor(const MemberFields& member) const
{
    return ListUnsubscribe::forMember(m_settings.unsubscribeMailto, m_settings.unsubscribeUrl,
                                      member, tokenFor(member, TokenKind::Unsubscribe));
}

// Defined here, where CopyTokens and MimeMessage are complete types, as destroying a unique_ptr to
// them requires.
CopyComposer::~CopyComposer() = default;

bool CopyComposer::isHtml() const
{
    return !MessageMerge::isTextMessage(m_entry.filename);
}

// Called once before the run, so that the mistake stops it before any copy is made, and again by
// mergeBody for callers that merge without that check.
void CopyComposer::checkUnsubscribe(const QString& messageText, bool isHtml) const
{
    if (ListUnsubscribe::hasToken(messageText, isHtml) && !m_settings.hasUnsubscribe())
        throw Error(ErrorCode::InvalidArgument,
                    QStringLiteral("The message %1 uses <<Unsubscribe>>, but the delivery account "
                                   "%2 has no unsubscribe address.")
                        .arg(m_entry.message, m_account.name));
}

void CopyComposer::checkBeforeRun(const QString& messageText)
{
    // Dropped first, so that a check that throws does not leave compose using the shared message
    // of an earlier run.
    m_shared.reset();
    if (const QString problem = AccountDeliverability::problem(m_settings); !problem.isEmpty())
        throw Error(ErrorCode::InvalidArgument,
                    QStringLiteral("The delivery account %1 cannot be used: %2")
                        .arg(m_account.name, problem));
    // Cleared even when the settings do not sign, or a signer from an earlier call would stay in
    // use.
    m_signer.reset();
    if (m_settings.signs())
        m_signer = DkimSigner::load(m_settings.dkimDomain, m_settings.dkimSelector,
                                    m_settings.dkimKeyFile);
    // A text message keeps this body; for HTML it is replaced below by the version with embedded
    // pictures.
    m_preparedBody = messageText;
    m_pictures.clear();
    if (isHtml()) {
        const QStringList missing = MessagePictures::missing(messageText, messageFolder(m_entry));
        if (!missing.isEmpty())
            throw Error(ErrorCode::FileNotFound,
                        QStringLiteral("The message %1 shows pictures that cannot be found, so "
                                       "nothing was sent: %2")
                            .arg(m_entry.message, missing.join(QStringLiteral(", "))));
    }
    checkUnsubscribe(messageText, isHtml());
    if (isHtml()) {
        // The pictures of the sender's own HTML, before any member's value is in it; one id
        // per picture for the whole run, unique to it.
        const QByteArray idSuffix =
            QUuid::createUuid().toByteArray(QUuid::Id128) + '@' + sharedParts().idDomain().toUtf8();
        MessagePictures::Embedded embedded =
            MessagePictures::embed(messageText, messageFolder(m_entry), idSuffix);
        // Body and pictures must come from the same embed call, since the ids in the one refer to
        // the other.
        m_preparedBody = std::move(embedded.html);
        m_pictures = std::move(embedded.pictures);
    }
    // Must come last: sharedParts takes m_signer and m_pictures as they stand at this moment.
    m_shared = std::make_unique<MimeMessage>(sharedParts());
}

MimeMessage CopyComposer::sharedParts() const
{
    MimeMessage shared;
    shared.setSender(m_entry.originator, m_account.from);
    shared.setReplyTo(m_account.reply);
    for (const QString& attachment : m_entry.attachments())
        shared.addAttachment(attachment);
    shared.setPictureFolder(messageFolder(m_entry));
    // A copy carries the pictures of the message file only; its merged body is never searched.
    shared.setPictures(m_pictures);
    shared.setTextAlternative(m_settings.textAlternative);
    shared.setSigner(m_signer);
    return shared;
}

// Fills the message in a fixed order: column names, the member's values, the postal address, then
// the unsubscribe link. A postal address given as "1 Dock Road" and "Port Town" on two lines
// becomes "1 Dock Road, Port Town".
QString CopyComposer::mergeBody(const QString& messageText, const MemberFields& member,
                                bool isHtml) const
{
    checkUnsubscribe(messageText, isHtml);
    // The sender's postal address, on one line where it was given on several.
    const QString postal =
        m_settings.postalAddress.split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(u", ");
    // The list's names of its columns are read in the sender's message, before any member's
    // value is in it.
    const QString fields = MergeTokens::withColumnFields(messageText, m_columnNames, isHtml);
    // The postal address goes in after the member's fields are merged, so text in it that looks
    // like a field is not merged.
    const QString merged =
        MergeTokens::replaceNamedToken(MessageMerge::mergeBody(fields, member, isHtml),
                                       QStringLiteral("PostalAddress"), postal.trimmed(), isHtml);
    if (!ListUnsubscribe::hasToken(merged, isHtml))
        return merged;
    return ListUnsubscribe::replaceToken(merged, unsubscribeFor(member).forBody(), isHtml);
}

// The merged body travels in Copy::body beside the message, which is why compose gets an empty
// body path here.
CopyComposer::Copy CopyComposer::copyFor(const MemberFields& member)
{
    Copy copy;
    copy.body = mergeBody(m_preparedBody, member, isHtml());
    copy.message = compose(member, QString(), !isHtml());
    return copy;
}

MimeMessage CopyComposer::compose(const MemberFields& member, const QString& bodyPath, bool isText)
{
    // Recorded before the message is built, so no copy with tokens is returned ahead of its record
    // while m_recordsTokens is set.
    if (m_carriesTokens && m_recordsTokens)
        m_tokens->record(member.emailAdd(), m_entry.group);
    // Works on a copy, so one member's subject, recipient and links do not reach the next member's
    // message.
    MimeMessage message = m_shared ? *m_shared : sharedParts();
    // The mark is made from the address and the group; without a group the Message-ID gets none.
    if (!m_entry.group.isEmpty())
        message.setIdMark(m_tokens->mark(member.emailAdd(), m_entry.group));
    // The subject is a header, so its fields are filled as plain text even when the body is HTML.
    message.setSubject(MessageMerge::mergeHeader(
        MergeTokens::withColumnFields(m_entry.subject, m_columnNames, false), member));
    message.setRecipient(member.firstName() + QLatin1Char(' ') + member.lastName(),
                         member.emailAdd());
    message.setBodyFile(bodyPath, isText ? MimeMessage::BodyFormat::PlainText
                                         : MimeMessage::BodyFormat::Html);
    if (m_settings.hasUnsubscribe()) {
        const ListUnsubscribe::Addresses links = unsubscribeFor(member);
        message.setListUnsubscribe(links.mailto, links.https);
    }
    // A return path that is not blank makes usesTokens true, so the token is not left out here by
    // tokenFor.
    if (!m_settings.returnPath.trimmed().isEmpty())
        message.setEnvelopeSender(
            withToken(m_settings.returnPath, tokenFor(member, TokenKind::ReturnPath)));
    return message;
}

} // namespace corvane
