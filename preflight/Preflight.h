#pragma once

#include "broadcast/EntryService.h"

#include <QList>
#include <QString>

namespace corvane {

/// How one check of the preflight came out.
enum class PreflightLevel { Ok, Warn, Fail };

/// One line of the preflight: the check's name ("spf", "dkim", "dmarc", "mx", "size", "parts",
/// "unsubscribe"), how it came out, and what was found and what to do, in plain words.
struct PreflightFinding
{
    PreflightFinding() = default;
    PreflightFinding(PreflightLevel outcome, QString checkName, QString found,
                     QString toPublish = {});

    PreflightLevel level = PreflightLevel::Ok;
    QString check;
    QString text;
    /// The DNS record the text asks to publish, as text to copy ("" when it asks for none).
    QString record;

    bool operator==(const PreflightFinding&) const = default;
};

struct PreflightOptions
{
    /// The DNS server ("HOST:PORT"); empty: $CORVANE_DNS, else the system's resolver.
    QString dnsServer;
    /// How long the DNS server may take; a server silent for longer makes the DNS checks
    /// warnings that say they could not be made.
    int dnsTimeoutMs = 5000;
    /// How long the account's mail server may take to tell its size limit.
    int serverTimeoutSeconds = 10;
};

/// What a receiving provider will find of a broadcast entry before its first copy goes out:
/// the From domain's SPF, DKIM and DMARC records and whether returns can come back (DNS), and
/// the message's largest copy, its parts, pictures and links and the account's unsubscribe
/// address. Changes nothing and sends nothing.
namespace Preflight {

/// Runs every check, in the order spf, dkim, dmarc, mx, size, parts, unsubscribe (parts may
/// give several lines). Control characters in the findings (from DNS records, the server, file
/// names) are shown escaped. Throws Error when the entry or its account does not exist.
QList<PreflightFinding> run(const EntryKey& entry, const PreflightOptions& options = {});

/// "ok", "warn" or "fail".
QString levelWord(PreflightLevel level);
/// The line the command line prints: level, TAB, check, TAB, text.
QString line(const PreflightFinding& finding);
/// True when any finding is a failure.
bool anyFailed(const QList<PreflightFinding>& findings);

} // namespace Preflight
} // namespace corvane
