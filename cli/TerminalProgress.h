#pragma once

#include "cli/CliCommand.h"
#include "core/Progress.h"

namespace corvane::cli {

/// Progress of long work on standard error, one line rewritten in place, only for a person
/// watching a terminal (an empty Progress otherwise): what, the percentage, and the step's
/// own text; the text of a last part that cannot be stopped replaces it.
Progress terminalProgress(Context& context, const QString& what);
/// Clears the progress line, so what follows starts on a clean line.
void endProgressLine(Context& context);

} // namespace corvane::cli
