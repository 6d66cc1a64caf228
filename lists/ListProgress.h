#pragma once

#include <QString>

#include <functional>

namespace corvane {

/// Progress of a long list operation: done of total, with a short description. Returning false
/// asks the operation to stop where it can (validation stops its scan; a merge always runs to
/// its end). An empty function reports nothing.
using ListProgress = std::function<bool(long long done, long long total, const QString& text)>;

/// The progress scale of long operations over a list: a count is divided by the smallest power
/// of ten that brings it to at most 10,000, so a progress display needs at most that many steps
/// whatever the list's size.
class ProgressScale
{
public:
    explicit ProgressScale(long long count);

    long long divisor() const { return m_divisor; }
    /// The scaled count (the progress maximum), rounded.
    long long maximum() const { return position(m_count); }
    /// The scaled position of done items, rounded.
    long long position(long long done) const;

private:
    long long m_count;
    long long m_divisor = 1;
};

} // namespace corvane
