#pragma once

#include "compose/CssDeclarations.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace corvane {

/// The rules of a document's <style> element, made ready to be written into each element's
/// style attribute, since most mail programs drop style elements. Rules whose selectors are
/// all simple — a tag ("p"), a class (".note") or both ("li.checked") — are inlined; the
/// others (descendants, pseudo-classes, @media) are kept as CSS text for the mail programs
/// that read them.
class MailStyleSheet
{
public:
    MailStyleSheet() = default;
    explicit MailStyleSheet(const QString& css);

    /// The declarations of the inlined rules that match an element, in the order of the sheet
    /// (an element's own style attribute goes after them and wins).
    CssDeclarations declarationsFor(const QString& tag, const QStringList& classes) const;

    /// The CSS of the rules that are not inlined; empty when there are none.
    QString keptRules() const { return m_kept; }

private:
    struct Selector
    {
        QString tag;   // empty: any element
        QString klass; // empty: no class asked
    };
    struct Rule
    {
        QList<Selector> selectors;
        QString declarations;
    };

    QList<Rule> m_rules;
    QString m_kept;
};

} // namespace corvane
