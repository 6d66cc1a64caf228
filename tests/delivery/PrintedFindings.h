#pragma once

#include "returns/ReturnsProcessor.h"

#include <QStringList>

namespace corvane::test {

/// The findings of a returns run as the command line prints them: address TAB word TAB
/// status or reason.
inline QStringList printedFindings(const ReturnsReport& report)
{
    QStringList lines;
    for (const ReturnLine& line : report.lines)
        lines << line.address + '\t' + line.word() + '\t' + line.detail();
    return lines;
}

} // namespace corvane::test
