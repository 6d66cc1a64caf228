#include "transfer/ui/TransferUi.h"

#include "shell/ui/frmProg.h"

#include <QPushButton>

namespace corvane::TransferUi {

TransferProgress progressOf(frmProg& dialog)
{
    TransferProgress progress;
    progress.start = [&dialog](long long maximum) { dialog.Init(maximum); };
    progress.step = [&dialog](long long value, const QString& text) {
        dialog.UpdateProgress(value, text);
        return !dialog.IsCancel();
    };
    progress.finishing = [&dialog](const QString& text) {
        dialog.UpdateProgress(dialog.maximum(), text);
        dialog.cmdStop->setEnabled(false);
    };
    return progress;
}

} // namespace corvane::TransferUi
