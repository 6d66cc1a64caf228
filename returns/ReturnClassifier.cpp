/*
 * Works out whether a received message is a return, whom it concerns and which copy it answers.
 * classify() collects tokens first, then hands the message to one reader: delivery status or
 * feedback for a multipart/report, or the plain-text search for other types. The readers share one
 * ClassifiedReturn, adding addresses with a kind and status and the quoted copy's Message-ID, and
 * add no address when they find nothing. The quoted copy is found by its part type and parsed as a
 * message of its own.
 */
#include "returns/ReturnClassifier.h"

#include "broadcast/CopyTokens.h"
#include "returns/MailReader.h"

#include <QRegularExpression>

#include <optional>

namespace corvane::ReturnClassifier {
namespace {

using Fields = QList<std::pair<QByteArray, QString>>;

// Takes the first field of that name. The names in the blocks are in lower case already, so name
// must be given in lower case too.
QString valueOf(const Fields& fields, const QByteArray& name)
{
    for (const auto& [fieldName, value] : fields) {
        if (fieldName == name)
            return value;
    }
    return QString();
}

QString withoutBrackets(QString id)
{
    id = id.trimmed();
    if (id.startsWith(QLatin1Char('<')))
        id = id.mid(1);
    if (id.endsWith(QLatin1Char('>')))
        id.chop(1);
    return id.trimmed();
}

// The headers of the copy that came back: a message/rfc822 or text/rfc822-headers part.
const MailReader* quotedOriginal(const QList<MailReader>& parts)
{
    // The result points into parts, so the list must live as long as the pointer is used; callers
    // keep it in a local.
    for (const MailReader& part : parts) {
        const QString type = part.contentType();
        if (type == QLatin1String("message/rfc822") ||
            type == QLatin1String("text/rfc822-headers") ||
            type == QLatin1String("message/rfc822-headers"))
            return &part;
    }
    return nullptr;
}

const MailReader* partOfType(const QList<MailReader>& parts, const QString& type)
{
    for (const MailReader& part : parts) {
        if (part.contentType() == type)
            return &part;
    }
    return nullptr;
}

QString originalIdIn(const MailReader* original)
{
    if (!original)
        return QString();
    // The part's own fields only describe the part; the copy's headers are in its body, which is
    // therefore read as a message again.
    return withoutBrackets(MailReader(original->body()).field("Message-ID"));
}

std::optional<ReturnedAddress> recipientVerdict(const Fields& block)
{
    const QString finalRecipient = valueOf(block, "final-recipient");
    // The opening block of a delivery status describes the whole message and names no final
    // recipient, so it gives no verdict.
    if (finalRecipient.isEmpty())
        return std::nullopt;
    const QString action = valueOf(block, "action").toLower();
    // A remark after the code is cut off: "4.2.2 (mailbox full)" becomes "4.2.2", which with the
    // action "failed" makes a soft bounce. A failure with no status counts as hard.
    const QString status = valueOf(block, "status").section(QLatin1Char(' '), 0, 0);
    ReturnedAddress verdict{MailReader::bareAddress(finalRecipient), ReturnKind::Hard, status};
    if (action == QLatin1String("delayed"))
        verdict.kind = ReturnKind::Delayed; // still being tried: not a bounce
    else if (action == QLatin1String("failed"))
        verdict.kind = status.startsWith(QLatin1Char('4')) ? ReturnKind::Soft : ReturnKind::Hard;
    else
        return std::nullopt; // delivered, relayed, expanded: nothing came back
    return verdict;
}

void readDeliveryStatus(const MailReader& message, ClassifiedReturn& result)
{
    const QList<MailReader> parts = message.parts();
    const MailReader* report = partOfType(parts, QStringLiteral("message/delivery-status"));
    if (!report)
        return;
    const QList<Fields> blocks = MailReader::fieldBlocks(report->body());
    for (const Fields& block : blocks) {
        if (const auto verdict = recipientVerdict(block))
            result.addresses.append(*verdict);
    }
    result.originalMessageId = originalIdIn(quotedOriginal(parts));
    if (result.originalMessageId.isEmpty() && !blocks.isEmpty())
        result.originalMessageId =
            withoutBrackets(valueOf(blocks.first(), "x-original-message-id"));
}

void readFeedbackReport(const MailReader& message, ClassifiedReturn& result)
{
    const QList<MailReader> parts = message.parts();
    const MailReader* report = partOfType(parts, QStringLiteral("message/feedback-report"));
    if (!report)
        return;
    const QList<Fields> blocks = MailReader::fieldBlocks(report->body());
    // value(0) gives an empty list when the report has no fields, so the look-ups below find
    // nothing instead of failing.
    const Fields fields = blocks.value(0);
    const MailReader* original = quotedOriginal(parts);
    QString recipient = valueOf(fields, "original-rcpt-to");
    if (recipient.isEmpty() && original)
        recipient = MailReader(original->body()).field("To");
    recipient = MailReader::bareAddress(recipient);
    // A value without "@" is no usable address, and no complaint is recorded for it.
    if (recipient.contains(QLatin1Char('@'))) {
        const QString type = valueOf(fields, "feedback-type").toLower();
        result.addresses.append(
            {recipient, ReturnKind::Complaint, type.isEmpty() ? QStringLiteral("abuse") : type});
    }
    result.originalMessageId = originalIdIn(original);
}

// A return from a mail system that writes no report: it comes from the null sender or a
// mailer daemon and quotes a permanent SMTP answer with an enhanced status code.
bool fromMailSystem(const MailReader& message)
{
    static const QRegularExpression daemon(QStringLiteral("mailer-daemon|postmaster|mail delivery"),
                                           QRegularExpression::CaseInsensitiveOption);
    // Spaces are removed first, so "< >" counts as the null sender too.
    return message.field("Return-Path").remove(QLatin1Char(' ')) == QLatin1String("<>") ||
           daemon.match(message.field("From")).hasMatch();
}

QString textOf(const MailReader& message)
{
    if (message.contentType() == QLatin1String("text/plain"))
        return QString::fromUtf8(message.body());
    // Looks at the direct parts and takes the first plain one; text inside a nested multipart is
    // not found.
    for (const MailReader& part : message.parts()) {
        if (part.contentType() == QLatin1String("text/plain"))
            return QString::fromUtf8(part.body());
    }
    return QString();
}

void readPlainReturn(const MailReader& message, ClassifiedReturn& result)
{
    if (!fromMailSystem(message))
        return;
    // Matches "550 5.1.1" and "550-5.1.1" and captures "5.1.1". A temporary answer such as "450
    // 4.2.2" does not match, so this path finds hard bounces only.
    static const QRegularExpression code(
        QStringLiteral("\\b5\\d\\d[ -](5\\.\\d{1,3}\\.\\d{1,3})\\b"));
    static const QRegularExpression address(
        QStringLiteral("<?([A-Za-z0-9._%+'=-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,})>?"));
    const QString text = textOf(message);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch answer = code.match(lines[i]);
        if (!answer.hasMatch())
            continue;
        // The address is on the answer's line or on the line that introduces it; without one,
        // only the copy's token (in the return path it came back to) can tell whom it is about.
        QString named;
        for (qsizetype j = i; j >= qMax<qsizetype>(0, i - 2); --j) {
            const QRegularExpressionMatch found = address.match(lines[j]);
            if (found.hasMatch()) {
                named = found.captured(1);
                break;
            }
        }
        result.addresses.append({named, ReturnKind::Hard, answer.captured(1)});
        break;
    }
    if (!result.isReturn())
        return;
    static const QRegularExpression quotedId(QStringLiteral("^\\s*Message-ID:\\s*(<[^>]+>)"),
                                             QRegularExpression::CaseInsensitiveOption |
                                                 QRegularExpression::MultilineOption);
    const QString named = result.addresses.first().address;
    // The search for the quoted id starts at the address, so a Message-ID line above it is not
    // taken. With no address the whole text is searched.
    const qsizetype from = named.isEmpty() ? 0 : text.indexOf(named);
    const QRegularExpressionMatch id = quotedId.match(text, qMax<qsizetype>(0, from));
    if (id.hasMatch())
        result.originalMessageId = withoutBrackets(id.captured(1));
}

void addTokens(QStringList& into, const QString& text)
{
    for (const QString& token : CopyTokens::candidatesIn(text)) {
        if (into.size() >= MaxTokens)
            return;
        if (!into.contains(token))
            into << token;
    }
}

// Tokens anywhere in the message (its own headers, the quoted copy, links in it), and those
// of the addresses it was sent to and of its subject.
void readTokens(const QByteArray& raw, const MailReader& mail, ClassifiedReturn& result)
{
    for (const QByteArray name :
         {"To", "Cc", "Delivered-To", "X-Original-To", "Envelope-To", "X-Envelope-To", "Subject"})
        addTokens(result.requestTokens, mail.field(name));
    // Latin-1 maps every byte to one character, so no byte is lost whatever encoding the message
    // uses.
    addTokens(result.tokens, QString::fromLatin1(raw));
    // A quoted copy sent in base64 or quoted-printable hides its links from the raw bytes.
    const QList<MailReader> parts = mail.parts();
    if (const MailReader* original = quotedOriginal(parts))
        addTokens(result.tokens, QString::fromUtf8(original->body()));
}

} // namespace

ClassifiedReturn classify(const QByteArray& message)
{
    const MailReader mail(message);
    ClassifiedReturn result;
    result.messageId = withoutBrackets(mail.field("Message-ID"));
    readTokens(message, mail, result);
    const QString reportType = mail.typeParameter("report-type").toLower();
    if (mail.contentType() == QLatin1String("multipart/report")) {
        if (reportType == QLatin1String("delivery-status"))
            readDeliveryStatus(mail, result);
        else if (reportType == QLatin1String("feedback-report"))
            readFeedbackReport(mail, result);
    }
    // A multipart/report that gave no verdict, such as one that only tells of a delivery, is not
    // searched as plain text: an SMTP answer quoted in it must not turn it into a bounce.
    if (!result.isReturn() && mail.contentType() != QLatin1String("multipart/report"))
        readPlainReturn(mail, result);
    // The report readers set the id even when they found no address; it is cleared here so that it
    // stands only beside a return. The tokens and the message's own id stay.
    if (!result.isReturn())
        result.originalMessageId.clear();
    return result;
}

QString kindWord(ReturnKind kind)
{
    switch (kind) {
    case ReturnKind::Hard:
        return QStringLiteral("hard");
    case ReturnKind::Soft:
        return QStringLiteral("soft");
    case ReturnKind::Delayed:
        return QStringLiteral("delayed");
    case ReturnKind::Complaint:
        return QStringLiteral("complaint");
    case ReturnKind::Unsubscribed:
        return QStringLiteral("unsubscribed");
    }
    // Reached only by a value outside the enumerators, which gets an empty word.
    return QString();
}

} // namespace corvane::ReturnClassifier
