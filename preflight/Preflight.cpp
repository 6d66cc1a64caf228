#include "preflight/Preflight.h"

#include "broadcast/AccountService.h"
#include "compose/CopyComposer.h"
#include "compose/DkimSigner.h"
#include "compose/EmailHtmlWriter.h"
#include "compose/MessageMerge.h"
#include "compose/MessagePictures.h"
#include "core/ControlEscape.h"
#include "core/Error.h"
#include "core/TextEncoding.h"
#include "preflight/DnsResolver.h"
#include "preflight/DomainChecks.h"
#include "preflight/MessageChecks.h"
#include "run/EntrySending.h"
#include "run/SampleMembers.h"
#include "transport/AccountServer.h"
#include "transport/SmtpSizeLimit.h"

#include <QFile>
#include <QFileInfo>

namespace corvane {

PreflightFinding::PreflightFinding(PreflightLevel outcome, QString checkName, QString found,
                                   QString toPublish)
    : level(outcome)
    , check(std::move(checkName))
    , text(std::move(found))
    , record(std::move(toPublish))
{
}

namespace Preflight {
namespace {

struct Sending : EntrySending
{
    Deliverability settings;
};

Sending load(const EntryKey& key)
{
    Sending sending;
    static_cast<EntrySending&>(sending) = EntrySending::load(key);
    sending.settings = AccountDeliverability::read(sending.account.name);
    return sending;
}

QList<PreflightFinding> domainChecks(const Sending& sending, const PreflightOptions& options)
{
    const QString domain = DomainChecks::domainOf(sending.account.from);
    if (domain.isEmpty()) {
        const QString text = QStringLiteral("The account's From address \"%1\" has no domain.")
                                 .arg(sending.account.from);
        return {{PreflightLevel::Fail, QStringLiteral("spf"), text},
                {PreflightLevel::Fail, QStringLiteral("dkim"), text},
                {PreflightLevel::Fail, QStringLiteral("dmarc"), text},
                {PreflightLevel::Fail, QStringLiteral("mx"), text}};
    }
    DnsResolver dns(options.dnsServer.isEmpty() ? DnsResolver::serverFromEnvironment()
                                                : options.dnsServer,
                    options.dnsTimeoutMs);
    std::shared_ptr<const DkimSigner> signer;
    QString keyProblem;
    if (sending.settings.signs()) {
        try {
            signer = DkimSigner::load(sending.settings.dkimDomain, sending.settings.dkimSelector,
                                      sending.settings.dkimKeyFile);
        } catch (const Error& error) {
            keyProblem = error.description();
        }
    }
    // The return path, when the account has one, is the envelope sender: receivers check its
    // domain's SPF policy, and returns come back to it. Otherwise it is the From address.
    const QString returnDomain = DomainChecks::domainOf(sending.settings.returnPath);
    const QString envelopeDomain = returnDomain.isEmpty() ? domain : returnDomain;
    return {DomainChecks::spf(dns, envelopeDomain, domain),
            DomainChecks::dkim(dns, signer, keyProblem, domain), DomainChecks::dmarc(dns, domain),
            DomainChecks::mx(dns, envelopeDomain)};
}

// The copy of the member with the longest values, measured as it would go to the server.
PreflightFinding sizeCheck(const Sending& sending, const QString& text,
                           const std::optional<MemberFields>& member,
                           const PreflightOptions& options)
{
    const QString check = QStringLiteral("size");
    if (!member)
        return {PreflightLevel::Warn, check,
                QStringLiteral("The list %1 has no members to make a copy for.")
                    .arg(sending.entry.list)};
    MessageChecks::CopySize size;
    size.member = member->emailAdd();
    // The copy is made as a run makes it, but only measured: the preflight changes nothing.
    try {
        CopyComposer composer(sending.entry, sending.account);
        composer.setRecordsTokens(false);
        composer.checkBeforeRun(text);
        CopyComposer::Copy copy = composer.copyFor(*member);
        const bool isHtml = copy.message.bodyFormat() == MimeMessage::BodyFormat::Html;
        // The HTML part as it goes out, written for mail programs.
        if (isHtml)
            size.htmlBytes =
                EmailHtmlWriter::write(
                    copy.body, copy.message.pictures().value_or(QList<MessagePictures::Picture>()))
                    .toUtf8()
                    .size();
        copy.message.setBodyText(copy.body, copy.message.bodyFormat());
        QByteArray bytes;
        copy.message.render(bytes);
        size.totalBytes = bytes.size();
    } catch (const Error& error) {
        return {PreflightLevel::Warn, check,
                QStringLiteral("No copy could be made to measure: %1").arg(error.description())};
    }
    QString why;
    std::optional<qint64> limit;
    try {
        limit = SmtpSizeLimit::ask(AccountServer::settingsFor(sending.account),
                                   options.serverTimeoutSeconds, &why);
    } catch (const Error& error) {
        why = error.description();
    }
    return MessageChecks::size(size, limit, why);
}

} // namespace

QList<PreflightFinding> run(const EntryKey& key, const PreflightOptions& options)
{
    const Sending sending = load(key);
    QList<PreflightFinding> findings = domainChecks(sending, options);

    const bool isHtml = !MessageMerge::isTextMessage(sending.entry.filename);
    std::optional<PreflightFinding> postal;
    QFile file(sending.entry.filename);
    if (!file.open(QIODevice::ReadOnly)) {
        const QString text = QStringLiteral("The message file %1 cannot be read: %2")
                                 .arg(sending.entry.filename, file.errorString());
        findings << PreflightFinding{PreflightLevel::Fail, QStringLiteral("size"), text};
        findings << PreflightFinding{PreflightLevel::Fail, QStringLiteral("parts"), text};
    } else {
        const QString text = TextEncoding::decodeFileText(file.readAll());
        const std::optional<MemberFields> member = SampleMembers::longest(sending.entry.list);
        findings << sizeCheck(sending, text, member, options);
        const QStringList missing =
            isHtml
                ? MessagePictures::missing(text, QFileInfo(sending.entry.filename).absolutePath())
                : QStringList();
        // Links are read in a member's copy, where merge fields and <<Unsubscribe>> are filled
        // in; in the message itself (links with merge fields passed over) when there is none.
        QString merged = text;
        if (member && isHtml) {
            try {
                merged =
                    CopyComposer(sending.entry, sending.account).mergeBody(text, *member, true);
            } catch (const Error&) {
                // the size check says why no copy can be made
            }
        }
        findings << MessageChecks::parts(isHtml, sending.settings.textAlternative, missing,
                                         isHtml ? merged : QString());
        if (member && !isHtml) {
            try {
                merged =
                    CopyComposer(sending.entry, sending.account).mergeBody(text, *member, false);
            } catch (const Error&) {
                // the size check says why no copy can be made
            }
        }
        postal = MessageChecks::postalAddress(sending.settings, merged, isHtml);
    }
    findings << MessageChecks::unsubscribe(sending.settings);
    if (postal)
        findings << *postal;
    // The findings quote DNS records, server replies and file names, which anyone may have
    // written: shown anywhere, they stay one line of visible text.
    for (PreflightFinding& finding : findings) {
        finding.text = escapeControls(finding.text);
        finding.record = escapeControls(finding.record);
    }
    return findings;
}

QString levelWord(PreflightLevel level)
{
    switch (level) {
    case PreflightLevel::Ok:
        return QStringLiteral("ok");
    case PreflightLevel::Warn:
        return QStringLiteral("warn");
    case PreflightLevel::Fail:
        return QStringLiteral("fail");
    }
    return QString();
}

QString line(const PreflightFinding& finding)
{
    return levelWord(finding.level) + QLatin1Char('\t') + finding.check + QLatin1Char('\t') +
           finding.text;
}

bool anyFailed(const QList<PreflightFinding>& findings)
{
    return std::any_of(findings.begin(), findings.end(), [](const PreflightFinding& finding) {
        return finding.level == PreflightLevel::Fail;
    });
}

} // namespace Preflight
} // namespace corvane
