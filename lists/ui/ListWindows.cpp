/*
 * Builds the named child widgets that list windows are made of and gives those windows one way to
 * appear and to report errors. Each widget belongs to the parent passed in, which deletes it.
 */
#include "lists/ui/ListWindows.h"

#include "core/Error.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/mdiList.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace corvane::ListWindows {

QPushButton* button(const QString& name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QLabel* label(const QString& text, QWidget* parent, const QString& name)
{
    auto* l = new QLabel(text, parent);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

QLineEdit* lineEdit(const QString& name, QWidget* parent, bool readOnly)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(readOnly);
    return edit;
}

void showWindow(QWidget* window)
{
    if (mdiList* main = mdiList::instance()) {
        main->showChild(window);
        return;
    }
    // Without a main window to hand it to, the window deletes itself on closing, so a caller's
    // pointer is dead after that.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->raise();
}

void showError(QWidget* parent, const Error& error)
{
    Dialogs::warning(parent, error.fullText());
}

} // namespace corvane::ListWindows
