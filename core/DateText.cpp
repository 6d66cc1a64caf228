/*
 * Writes and reads date-times in one fixed English form, and converts loosely typed values by
 * trying one form after another. What fits none comes back as an invalid QDateTime, so callers
 * must check isValid().
 */
#include "core/DateText.h"

#include <QLocale>

namespace corvane::DateText {
namespace {

const QLocale& english()
{
    // A fixed locale keeps month names the same whatever language the user runs.
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

const QString kFormat = QStringLiteral("MMM d yyyy HH:mm:ss");

} // namespace

QString format(const QDateTime& when)
{
    return english().toString(when, kFormat);
}

QDateTime parse(const QString& text)
{
    // simplified() folds runs of spaces, so a padded day as in "Mar  5 2004" still matches.
    return english().toDateTime(text.simplified(), kFormat);
}

QDateTime toDateTime(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        return value.toDate().startOfDay();
    case QMetaType::QTime:
        // A bare time gets this fixed date, as does the text "14:03:07" below.
        return QDateTime(QDate(1899, 12, 30), value.toTime());
    default:
        break;
    }
    const QString text = value.toString().trimmed();
    QDateTime when = QDateTime::fromString(text, Qt::ISODate);
    if (!when.isValid())
        when = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!when.isValid())
        when = parse(text);
    if (!when.isValid()) {
        const QTime time = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
        if (time.isValid())
            when = QDateTime(QDate(1899, 12, 30), time);
    }
    if (!when.isValid()) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (date.isValid())
            when = date.startOfDay();
    }
    return when;
}

} // namespace corvane::DateText
