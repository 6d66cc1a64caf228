/*
 * Checks a DMARC record tag by tag and builds a corrected one in the same pass. The constructor
 * does all the work: it splits the text at semicolons, tests each known tag, notes a problem for
 * each one that fails and collects the tags that pass. Afterwards it puts the version and policy
 * in front of those to form the mended record. The accessors only read these results, and
 * breaksPolicy looks for a problem marked as serious enough to void the policy.
 */
#include "preflight/DmarcRecord.h"

#include <QRegularExpression>
#include <QStringList>

namespace corvane {
namespace {

bool isPolicyWord(const QString& value)
{
    return value == QLatin1String("none") || value == QLatin1String("quarantine") ||
           value == QLatin1String("reject");
}

// One report address: "mailto:dmarc@example.org", optionally with "!10m" (a size limit).
bool isReportUri(const QString& uri)
{
    // Three groups: the scheme, the address up to a "!" or white space, and the optional size
    // limit, so "!10m" at the end never becomes part of the mailbox.
    static const QRegularExpression form(
        QStringLiteral("^([a-z][a-z0-9+.\\-]*):([^!\\s]+)(![0-9]+[kmgt]?)?$"),
        QRegularExpression::CaseInsensitiveOption);
    // The mailbox needs exactly one @ and a dot somewhere in the part after it, so a bare host
    // name fails.
    static const QRegularExpression mailbox(QStringLiteral("^[^@\\s,;]+@[^@\\s,;]+\\.[^@\\s,;]+$"));
    const QRegularExpressionMatch match = form.match(uri);
    if (!match.hasMatch())
        return false;
    if (match.captured(1).compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0)
        return mailbox.match(match.captured(2)).hasMatch();
    // Other schemes, such as https, pass on their general form alone.
    return true;
}

bool isReportList(const QString& value)
{
    // An empty value splits into one empty string, which fails the form, so "rua=" counts as
    // broken; a trailing comma fails the same way.
    const QStringList uris = value.split(QLatin1Char(','));
    return std::all_of(uris.begin(), uris.end(),
                       [](const QString& uri) { return isReportUri(uri.trimmed()); });
}

} // namespace

DmarcRecord::DmarcRecord(const QString& record)
{
    // Ten digits at most keep toLongLong below from overflowing; signs, blanks and a percent sign
    // do not match.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));
    static const QRegularExpression failureOptions(QStringLiteral("^[01ds](:[01ds])*$"),
                                                   QRegularExpression::CaseInsensitiveOption);
    QStringList kept;
    bool hasPolicy = false;
    const auto problem = [this](bool breaks, const QString& text) {
        m_problems << Problem{breaks, text};
    };
    for (const QString& piece : record.split(QLatin1Char(';'))) {
        const QString part = piece.trimmed();
        if (part.isEmpty())
            continue;
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        // Catches both a missing "=" (-1) and an empty tag name (0). Such a piece is left out of
        // the mended record.
        if (equals <= 0) {
            problem(false, QStringLiteral("\"%1\" is not a tag=value pair").arg(part));
            continue;
        }
        const QString tag = part.left(equals).trimmed().toLower();
        // Only the first "=" separates, so a value may contain further ones.
        const QString value = part.mid(equals + 1).trimmed();
        const QString lower = value.toLower();
        bool valid = true;
        if (tag == QLatin1String("v")) {
            continue; // the record was chosen by its version
        } else if (tag == QLatin1String("p")) {
            // Set even when the value turns out wrong, so that a bad p is reported once and not
            // also as missing.
            hasPolicy = true;
            valid = isPolicyWord(lower);
            if (valid)
                m_policy = lower;
            else
                problem(true, QStringLiteral("p=%1 is not one of the policies RFC 7489 knows "
                                             "(none, quarantine, reject), so receivers ignore "
                                             "the record")
                                  .arg(value));
        } else if (tag == QLatin1String("sp")) {
            valid = isPolicyWord(lower);
            if (!valid)
                problem(false,
                        QStringLiteral("sp=%1 is not one of none, quarantine, reject").arg(value));
        } else if (tag == QLatin1String("pct")) {
            // pct=100 passes and pct=101 fails. The digit test comes first, because toLongLong
            // gives 0 for text it cannot read, which would pass as a valid percentage.
            valid = digits.match(value).hasMatch() && value.toLongLong() <= 100;
            if (!valid)
                problem(true, QStringLiteral("pct=%1 is not a whole number from 0 to 100, as "
                                             "RFC 7489 requires")
                                  .arg(value));
        } else if (tag == QLatin1String("rua") || tag == QLatin1String("ruf")) {
            valid = isReportList(value);
            if (!valid)
                problem(false, QStringLiteral("%1=%2 is not a list of report addresses such as "
                                              "mailto:dmarc@example.org, so no reports come back")
                                   .arg(tag, value));
        } else if (tag == QLatin1String("adkim") || tag == QLatin1String("aspf")) {
            valid = lower == QLatin1String("r") || lower == QLatin1String("s");
            if (!valid)
                problem(
                    false,
                    QStringLiteral("%1=%2 is neither r (relaxed) nor s (strict)").arg(tag, value));
        } else if (tag == QLatin1String("ri")) {
            valid = digits.match(value).hasMatch();
            if (!valid)
                problem(false, QStringLiteral("ri=%1 is not a number of seconds").arg(value));
        } else if (tag == QLatin1String("fo")) {
            valid = failureOptions.match(value).hasMatch();
            if (!valid)
                problem(false, QStringLiteral("fo=%1 is not a list of 0, 1, d and s").arg(value));
        }
        // Tags not tested above arrive here still valid and are kept without a problem. p is held
        // back because it gets a fixed place below.
        if (valid && tag != QLatin1String("p"))
            kept << tag + QLatin1Char('=') + value;
    }
    // Put at the front so that the missing policy is the first problem listed.
    if (!hasPolicy)
        m_problems.prepend(Problem{true, QStringLiteral("the record has no p= tag, which RFC "
                                                        "7489 requires, so receivers apply no "
                                                        "policy")});
    // p goes in before v, so v ends up first, as the standard demands. "v=DMARC1; pct=150;
    // p=Reject; adkim=s" becomes "v=DMARC1; p=reject; adkim=s". With no valid p the text says none
    // while m_policy stays empty, so policy() still tells the two cases apart.
    kept.prepend(QStringLiteral("p=") + (m_policy.isEmpty() ? QStringLiteral("none") : m_policy));
    kept.prepend(QStringLiteral("v=DMARC1"));
    m_mended = kept.join(QStringLiteral("; "));
}

bool DmarcRecord::breaksPolicy() const
{
    // False for an empty list, and also when the problems found are all of the lesser kind, such
    // as a bad rua.
    return std::any_of(m_problems.begin(), m_problems.end(),
                       [](const Problem& problem) { return problem.breaksPolicy; });
}

} // namespace corvane
