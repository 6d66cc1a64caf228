#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace corvane::DateText {

/// The "mmm d yyyy ttttt" form in which send times are stored: abbreviated English month,
/// day without leading zero, four-digit year, a space and the time ("Mar 5 2004 14:03:07").
QString format(const QDateTime& when);
/// Reads that form back (an invalid QDateTime when the text is not in it).
QDateTime parse(const QString& text);
/// A date, a date-time, or text in ISO or "mmm d yyyy ttttt" form, as a QDateTime.
QDateTime toDateTime(const QVariant& value);

} // namespace corvane::DateText
