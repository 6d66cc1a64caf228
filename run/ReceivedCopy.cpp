#include "run/ReceivedCopy.h"

#include "compose/CopyComposer.h"
#include "compose/EmailHtmlWriter.h"
#include "compose/HtmlPlainText.h"
#include "compose/MessageMerge.h"
#include "core/Error.h"
#include "core/TextEncoding.h"
#include "lists/ColumnLabels.h"
#include "messages/MergeTokens.h"
#include "run/EntrySending.h"
#include "run/SampleMembers.h"

#include <QFile>
#include <QUuid>

#include <optional>

namespace corvane {
namespace {

MemberFields memberOf(const QString& list, const QString& address)
{
    const std::optional<MemberFields> member =
        address.isEmpty() ? SampleMembers::first(list) : SampleMembers::withAddress(list, address);
    if (!member)
        throw Error(ErrorCode::InvalidArgument,
                    address.isEmpty()
                        ? QStringLiteral("The list %1 has no members to make a copy for.").arg(list)
                        : QStringLiteral("The list %1 has no member %2.").arg(list, address));
    return *member;
}

} // namespace

ReceivedCopy ReceivedCopy::ofEntry(const EntryKey& key, const QString& address)
{
    const EntrySending sending = EntrySending::load(key);
    QFile file(sending.entry.filename);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(ErrorCode::FileNotFound,
                    QStringLiteral("The message file %1 cannot be read: %2")
                        .arg(sending.entry.filename, file.errorString()));
    const QString text = TextEncoding::decodeFileText(file.readAll());
    const MemberFields member = memberOf(sending.entry.list, address);
    CopyComposer composer(sending.entry, sending.account);
    composer.setRecordsTokens(false);
    composer.checkBeforeRun(text);
    const CopyComposer::Copy copy = composer.copyFor(member);
    ReceivedCopy received;
    received.member = member.emailAdd();
    if (copy.message.bodyFormat() == MimeMessage::BodyFormat::PlainText) {
        received.text = copy.body;
        return received;
    }
    received.pictures = copy.message.pictures().value_or(QList<MessagePictures::Picture>());
    received.html = EmailHtmlWriter::write(copy.body, received.pictures);
    if (copy.message.textAlternative())
        received.text = HtmlPlainText::fromHtml(copy.body);
    return received;
}

ReceivedCopy ReceivedCopy::ofMessage(const QString& message, bool isHtml, const QString& list,
                                     const QString& folder)
{
    const MemberFields member = memberOf(list, QString());
    ReceivedCopy received;
    received.member = member.emailAdd();
    const QString withFields =
        MergeTokens::withColumnFields(message, ColumnLabels::of(list), isHtml);
    if (!isHtml) {
        received.text = MessageMerge::mergeBody(withFields, member, false);
        return received;
    }
    // As a run does: the pictures of the message itself, before any member's value is in it.
    MessagePictures::Embedded embedded = MessagePictures::embed(
        withFields, folder, QUuid::createUuid().toByteArray(QUuid::Id128) + "@preview.invalid");
    received.pictures = std::move(embedded.pictures);
    const QString copy = MessageMerge::mergeBody(embedded.html, member, true);
    received.html = EmailHtmlWriter::write(copy, received.pictures);
    received.text = HtmlPlainText::fromHtml(copy);
    return received;
}

} // namespace corvane
