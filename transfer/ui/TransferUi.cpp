#include "transfer/ui/TransferUi.h"

#include "datastore/Error.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/frmProg.h"
#include "shell/ui/mdiList.h"

#include <QMdiSubWindow>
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

void showWindow(QWidget* window)
{
    if (mdiList* main = mdiList::instance()) {
        main->showChild(window);
    } else {
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
    }
}

void closeWindow(QWidget* window)
{
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        frame->close();
    else
        window->close();
}

void showError(QWidget* parent, const Error& error)
{
    Dialogs::warning(parent, error.fullText());
}

} // namespace corvane::TransferUi
