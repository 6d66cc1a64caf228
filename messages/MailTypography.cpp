/*
 * Turns the font settings of a message into CSS values of a fixed shape: a font-family stack
 * ending in a generic family, and a size in whole pixels. fontStack takes a family list apart,
 * lets isKindName and kindOfFace settle whether it is sans, serif or mono, then appends that
 * kind's faces from stackOf and quotes names where CSS needs it. pixelsOf works on its own.
 * Nothing but constant tables is kept between calls.
 */
#include "messages/MailTypography.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace corvane::MailTypography {
namespace {

enum class Kind { Sans, Serif, Mono };

const QStringList& stackOf(Kind kind)
{
    static const QStringList sans{QStringLiteral("Arial"), QStringLiteral("Helvetica"),
                                  QStringLiteral("sans-serif")};
    static const QStringList serif{QStringLiteral("Georgia"), QStringLiteral("Times New Roman"),
                                   QStringLiteral("serif")};
    static const QStringList mono{QStringLiteral("Menlo"), QStringLiteral("Consolas"),
                                  QStringLiteral("monospace")};
    return kind == Kind::Serif ? serif : kind == Kind::Mono ? mono : sans;
}

// Names that stand for a kind of face rather than a face: the generic families of CSS and
// the aliases desktops and Qt use for them, which mail programs do not know.
bool isKindName(const QString& lower, Kind& kind)
{
    static const QStringList sans{"sans-serif",    "sans serif",   "sans",
                                  "system-ui",     "ms shell dlg", "ms shell dlg 2",
                                  "ui-sans-serif", "fantasy",      "cursive"};
    static const QStringList serif{"serif", "ui-serif"};
    static const QStringList mono{"monospace", "mono", "ui-monospace", "fixed", "typewriter"};
    if (sans.contains(lower))
        kind = Kind::Sans;
    else if (serif.contains(lower))
        kind = Kind::Serif;
    else if (mono.contains(lower))
        kind = Kind::Mono;
    else
        return false;
    return true;
}

Kind kindOfFace(const QString& lower)
{
    // Mono is tested first because such names often hold another kind's word as well: "dejavu sans
    // mono" has to end as Mono.
    static const QStringList mono{"mono",   "courier", "consolas",      "menlo",
                                  "monaco", "code",    "lucida console"};
    static const QStringList serif{"times",    "georgia",           "garamond",   "cambria",
                                   "palatino", "baskerville",       "constantia", "book antiqua",
                                   "bookman",  "century schoolbook"};
    for (const QString& word : mono) {
        if (lower.contains(word))
            return Kind::Mono;
    }
    // The test for "sans" keeps "ms sans serif" out of Serif; it holds no word of the list below
    // either and ends as Sans.
    if (lower.contains(QLatin1String("serif")) && !lower.contains(QLatin1String("sans")))
        return Kind::Serif;
    for (const QString& word : serif) {
        if (lower.contains(word))
            return Kind::Serif;
    }
    return Kind::Sans;
}

// Generic families must stay bare, because CSS reads a quoted 'serif' as the name of a face. The
// hyphen in the pattern lets sans-serif through, while a space or a leading digit brings quotes.
QString quoted(const QString& face)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9-]*$"));
    return plain.match(face).hasMatch() ? face : QLatin1Char('\'') + face + QLatin1Char('\'');
}

} // namespace

QString fontStack(const QString& family)
{
    QStringList faces;
    bool kindKnown = false;
    Kind kind = Kind::Sans;
    for (QString face : family.split(QLatin1Char(','))) {
        face = face.trimmed();
        // The length is tested first because front() needs a non-empty string, and "Arial,,"
        // yields empty pieces.
        if (face.size() >= 2 && (face.front() == QLatin1Char('\'') || face.front() == u'"') &&
            face.back() == face.front())
            face = face.mid(1, face.size() - 2).trimmed();
        if (face.isEmpty())
            continue;
        Kind named = Kind::Sans;
        if (isKindName(face.toLower(), named)) {
            // The first kind name wins and overrides a guess made from a face before it: "Georgia,
            // sans-serif" gives Georgia, Arial, Helvetica, sans-serif.
            if (!kindKnown)
                kind = named;
            kindKnown = true;
            continue;
        }
        // Without a kind name the first face alone decides, so "Verdana, Georgia" ends in the sans
        // stack.
        if (!kindKnown && faces.isEmpty())
            kind = kindOfFace(face.toLower());
        faces << face;
    }
    for (const QString& face : stackOf(kind))
        faces << face;
    QStringList stack;
    QStringList seen;
    // The first spelling of a face is the one kept: "arial" gives arial, Helvetica, sans-serif.
    for (const QString& face : faces) {
        if (seen.contains(face.toLower()))
            continue;
        seen << face.toLower();
        stack << quoted(face);
    }
    return stack.join(QStringLiteral(", "));
}

QString pixelsOf(const QString& size)
{
    // A unit is required and no sign is accepted, so "12" and "-2px" fail here, match no keyword
    // and end as an empty text.
    static const QRegularExpression absolute(
        QStringLiteral("^\\s*([0-9]*\\.?[0-9]+)\\s*(pt|px)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = absolute.match(size);
    if (match.hasMatch()) {
        const double value = match.captured(1).toDouble();
        const bool points =
            match.captured(2).compare(QLatin1String("pt"), Qt::CaseInsensitive) == 0;
        // A point is 4/3 of a CSS pixel: 11pt is 14.67 and becomes "15px". Halves round up, 12.5px
        // to "13px".
        return QString::number(std::lround(points ? value * 4.0 / 3.0 : value)) +
               QStringLiteral("px");
    }
    // The keywords of CSS, as browsers size them at their default of 16 px.
    static const QList<std::pair<QString, int>> keywords{
        {QStringLiteral("xx-small"), 9},  {QStringLiteral("x-small"), 10},
        {QStringLiteral("small"), 13},    {QStringLiteral("medium"), 16},
        {QStringLiteral("large"), 18},    {QStringLiteral("x-large"), 24},
        {QStringLiteral("xx-large"), 32}, {QStringLiteral("xxx-large"), 48}};
    const QString word = size.trimmed().toLower();
    for (const auto& [name, pixels] : keywords) {
        if (word == name)
            return QString::number(pixels) + QStringLiteral("px");
    }
    return QString();
}

} // namespace corvane::MailTypography
