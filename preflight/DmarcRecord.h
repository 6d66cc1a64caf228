#pragma once

#include <QList>
#include <QString>

namespace corvane {

/// A DMARC policy record ("v=DMARC1; p=…") read as RFC 7489 defines its tags: p is required
/// and one of none, quarantine, reject (sp too, when given), pct a whole number from 0 to 100,
/// rua and ruf lists of report addresses (mailto: URIs with an optional size limit), adkim
/// and aspf r or s, ri a number of seconds, fo a list of 0, 1, d, s. Unknown tags are passed
/// over, as receivers do.
class DmarcRecord
{
public:
    struct Problem
    {
        bool breaksPolicy = false; // receivers ignore the record or its policy
        QString text;              // the rule broken, in words
    };

    explicit DmarcRecord(const QString& record);

    const QList<Problem>& problems() const { return m_problems; }
    bool breaksPolicy() const;
    /// The policy asked for (p), in lower case; "" when missing or not valid.
    const QString& policy() const { return m_policy; }
    /// The record with its broken tags taken out (and p=none when p is missing or not
    /// valid): what to publish instead.
    const QString& mended() const { return m_mended; }

private:
    QList<Problem> m_problems;
    QString m_policy;
    QString m_mended;
};

} // namespace corvane
