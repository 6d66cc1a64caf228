#pragma once

#include <QString>

namespace corvane::ProgressText {

/// The percentage caption of the progress dialog: value / maximum × 100 rounded half to even
/// to one decimal, then " %" ("33.3 %"; whole numbers without decimals: "50 %"). Values
/// above the maximum give more than 100 %. A maximum of 0 or less shows "0 %".
QString percent(long long value, long long maximum);

/// The power of ten by which a count is divided so that it fits a progress bar's int range
/// (the result is at most 1,000,000,000); 1 for counts that fit already.
long long barDivisor(long long maximum);

} // namespace corvane::ProgressText
