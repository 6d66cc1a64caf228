/*
 * Builds named controls, styles labels and puts windows and dialogs on the screen. showWindow
 * hands a window to the running main window or, without one, sets it up as a window of its own;
 * openModal sizes a dialog and then relies on centreOnScreen for its place. Errors take the
 * opposite path: guarded wraps a handler, catches the Error it throws and passes it to showError.
 * The functions share no state, and colours come from the widget's palette at the time of the
 * call.
 */
#include "shell/ui/WindowToolbox.h"

#include "core/Error.h"
#include "shell/ui/ChildWindowKeys.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/Mnemonics.h"
#include "shell/ui/WindowSizes.h"
#include "shell/ui/mdiList.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace corvane::WindowToolbox {

QPushButton* button(const QString& name, const QString& caption, QWidget* parent)
{
    auto* push = new QPushButton(caption, parent);
    push->setObjectName(name);
    push->setAutoDefault(false);
    return push;
}

QHBoxLayout* buttonRow(std::initializer_list<QWidget*> buttons)
{
    // The row is created without a parent, so the caller owns it until it is added to a layout or
    // set on a widget.
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QWidget* button : buttons)
        row->addWidget(button);
    return row;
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

QColor mutedColour(const QWidget* widget)
{
    return widget->palette().color(QPalette::PlaceholderText);
}

void styleHeading(QLabel* label)
{
    // A style sheet left on the label would take precedence over the font set below.
    label->setStyleSheet(QString());
    label->setAutoFillBackground(false);
    QFont font = label->font();
    font.setBold(true);
    // The factor applies to the label's present size: 10 points become 11.5, and a second call
    // would enlarge that again.
    font.setPointSizeF(font.pointSizeF() * 1.15);
    label->setFont(font);
}

void styleMuted(QLabel* label)
{
    label->setStyleSheet(QString());
    label->setAutoFillBackground(false);
    label->setWordWrap(true);
    QPalette muted = label->palette();
    // Only WindowText changes while the colour is read from PlaceholderText, so a repeated call
    // gives the same result.
    muted.setColor(QPalette::WindowText, mutedColour(label));
    label->setPalette(muted);
}

QLabel* banner(const QString& text, QWidget* parent)
{
    auto* head = new QLabel(parent);
    head->setObjectName(QStringLiteral("lblBanner"));
    head->setWordWrap(true);
    head->setTextFormat(Qt::RichText);
    head->setContentsMargins(0, 4, 0, 8);
    // Runs now and again on each title change, so it keeps its own copy of text. Both strings are
    // escaped because the label renders rich text.
    const auto show = [head, text](const QString& title) {
        const QString heading = title.trimmed();
        const QString description = QStringLiteral("<span style=\"color:%1\">%2</span>")
                                        .arg(mutedColour(head).name(), text.toHtmlEscaped());
        // A blank title leaves the description alone, without an empty bold line above it.
        head->setText(heading.isEmpty()
                          ? description
                          : QStringLiteral("<b style=\"font-size:large\">%1</b><br>%2")
                                .arg(heading.toHtmlEscaped(), description));
    };
    show(parent ? parent->windowTitle() : QString());
    // With head as the context object, the connection ends when the label is destroyed.
    if (parent)
        QObject::connect(parent, &QWidget::windowTitleChanged, head, show);
    return head;
}

void showWindow(QWidget* window)
{
    if (mdiList* main = mdiList::instance()) {
        main->showChild(window);
        return;
    }
    window->setAttribute(Qt::WA_DeleteOnClose);
    ChildWindowKeys::attach(window);
    window->show();
    window->raise();
}

void closeWindow(QWidget* window)
{
    ChildWindowKeys::closeWithFrame(window);
}

void openModal(QDialog* dialog)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    Mnemonics::assign(dialog);
    if (!dialog->testAttribute(Qt::WA_Resized))
        dialog->adjustSize();
    // Comes before centring, so that a size restored here is the one fitted to the screen and
    // centred.
    WindowSizes::keep(dialog, dialog);
    centreOnScreen(dialog);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void centreOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // A window that chose its size keeps it; others take the size their layout asks for.
    if (!window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    const QRect room = screen->availableGeometry();
    const QSize decoration = window->frameGeometry().size() - window->size();
    if (WindowSizes::isResizable(window)) {
        // On a 1280 by 720 area with 30 pixels of title bar, a 1000 by 900 window becomes 1000 by
        // 690, unless its minimum size hint is larger.
        const QSize fits = window->size().boundedTo(room.size() - decoration);
        window->resize(fits.expandedTo(window->minimumSizeHint()));
    }
    // Read again because the resize above may have changed it. A 900 pixel high frame centred on a
    // 720 pixel area starting at 0 would begin at -90; the clamp below brings it to 0.
    QRect frame = window->frameGeometry();
    frame.moveCenter(room.center());
    // A window larger than the screen keeps its title bar on the screen.
    frame.moveTopLeft(
        QPoint(std::max(frame.left(), room.left()), std::max(frame.top(), room.top())));
    window->move(frame.topLeft());
}

void showError(QWidget* parent, const Error& error, const QString& title)
{
    Dialogs::warning(parent, error.fullText(), title);
}

std::function<void()> guarded(QWidget* owner, std::function<void()> run, const QString& title)
{
    // owner is held as a plain pointer, so it must still exist whenever the returned handler runs
    // and fails.
    return [owner, run = std::move(run), title] {
        try {
            run();
        } catch (const Error& error) {
            showError(owner, error, title);
        }
    };
}

} // namespace corvane::WindowToolbox
