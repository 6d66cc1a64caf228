#pragma once

#include <QString>

namespace corvane {

struct ImportResult;

/// What an import window adds to its success message.
namespace ImportReport {

/// Rows shown one by one; the rest are counted.
constexpr int ShownRows = 20;

/// A blank line, "N imported, M skipped", then the first skipped rows ("Line L: reason").
QString text(const ImportResult& result);

} // namespace ImportReport
} // namespace corvane
