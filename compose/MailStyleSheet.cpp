#include "compose/MailStyleSheet.h"

#include <QRegularExpression>

namespace corvane {
namespace {

// The end of the block that opens at css[open] ('{'), nested blocks included, or css.size().
qsizetype blockEnd(const QString& css, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < css.size(); ++i) {
        if (css[i] == QLatin1Char('{'))
            ++depth;
        else if (css[i] == QLatin1Char('}') && --depth == 0)
            return i;
    }
    return css.size();
}

QString withoutComments(QString css)
{
    static const QRegularExpression comment(QStringLiteral("/\\*.*?\\*/"),
                                            QRegularExpression::DotMatchesEverythingOption);
    return css.remove(comment);
}

} // namespace

MailStyleSheet::MailStyleSheet(const QString& text)
{
    static const QRegularExpression simple(
        QStringLiteral("^([a-z][a-z0-9]*)?(?:\\.([A-Za-z_][A-Za-z0-9_-]*))?$"),
        QRegularExpression::CaseInsensitiveOption);
    const QString css = withoutComments(text);
    QStringList kept;
    qsizetype at = 0;
    while (at < css.size()) {
        const qsizetype open = css.indexOf(QLatin1Char('{'), at);
        if (open < 0)
            break;
        const qsizetype close = blockEnd(css, open);
        const QString prelude = css.mid(at, open - at).trimmed();
        const QString body = css.mid(open + 1, close - open - 1);
        at = close + 1;
        Rule rule;
        bool inlined = !prelude.isEmpty() && !prelude.startsWith(QLatin1Char('@'));
        for (const QString& part : prelude.split(QLatin1Char(','))) {
            const QRegularExpressionMatch match = simple.match(part.trimmed());
            if (!inlined || !match.hasMatch() || part.trimmed().isEmpty()) {
                inlined = false;
                break;
            }
            rule.selectors << Selector{match.captured(1).toLower(), match.captured(2)};
        }
        if (inlined) {
            rule.declarations = body.trimmed();
            m_rules << rule;
        } else if (!prelude.isEmpty()) {
            kept << prelude + QLatin1String(" {") + body + QLatin1Char('}');
        }
    }
    m_kept = kept.join(QLatin1Char('\n'));
}

CssDeclarations MailStyleSheet::declarationsFor(const QString& tag,
                                                const QStringList& classes) const
{
    CssDeclarations declarations;
    for (const Rule& rule : m_rules) {
        for (const Selector& selector : rule.selectors) {
            if ((selector.tag.isEmpty() || selector.tag == tag) &&
                (selector.klass.isEmpty() || classes.contains(selector.klass))) {
                declarations.add(rule.declarations);
                break;
            }
        }
    }
    return declarations;
}

} // namespace corvane
