/*
 * Shows and closes transfer windows both inside the main window's MDI area and standing alone, and
 * puts errors in a warning box.
 */
#include "transfer/ui/TransferUi.h"

#include "core/Error.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/mdiList.h"

#include <QMdiSubWindow>
#include <QPushButton>

namespace corvane::TransferUi {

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
    // Inside an MDI area the window's parent is its frame, and closing that takes the window
    // along.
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
