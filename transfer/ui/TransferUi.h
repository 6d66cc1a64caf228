#pragma once

#include "transfer/TransferProgress.h"

namespace corvane {

class frmProg;

/// Small pieces the import and export windows share.
namespace TransferUi {

/// Progress hooks that drive the progress dialog: start is Init, a step is UpdateProgress
/// followed by the Stop test, finishing fills the bar, shows the text and disables Stop.
TransferProgress progressOf(frmProg& dialog);

} // namespace TransferUi
} // namespace corvane
