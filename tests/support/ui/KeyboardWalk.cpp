#include "support/ui/KeyboardWalk.h"

#include "shell/ui/Mnemonics.h"
#include "support/ui/AppHarness.h"
#include "support/ui/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace corvane::test::KeyboardWalk {
namespace {

QString nameOf(const QWidget* widget)
{
    QString name = widget->objectName();
    if (name.isEmpty()) {
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            name = QStringLiteral("\"%1\"").arg(button->text());
        else
            name = QString::fromLatin1(widget->metaObject()->className());
    }
    return name;
}

QString windowName(const QWidget* window)
{
    return window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                          : window->objectName();
}

bool shown(const QWidget* widget, const QWidget* window)
{
    return widget->isVisibleTo(window) && widget->isEnabled() && widget->width() > 0 &&
           widget->height() > 0;
}

// Controls a keyboard user must be able to reach: inputs, lists, grids and buttons. Toolbar
// buttons are reached by their actions' shortcuts and menus; a combo's own line edit and a
// spin box's are reached with their box.
bool mustBeReached(QWidget* widget)
{
    if (qobject_cast<QToolButton*>(widget) || qobject_cast<QHeaderView*>(widget))
        return false;
    // A grid's headers and corner button go with the grid.
    if (qobject_cast<QAbstractButton*>(widget) &&
        qobject_cast<QAbstractItemView*>(widget->parentWidget()))
        return false;
    if (widget->parentWidget() && (qobject_cast<QComboBox*>(widget->parentWidget()) ||
                                   qobject_cast<QAbstractSpinBox*>(widget->parentWidget())))
        return false;
    for (QWidget* at = widget->parentWidget(); at; at = at->parentWidget()) {
        if (qobject_cast<QToolBar*>(at) || qobject_cast<QMenu*>(at))
            return false;
    }
    return qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget) ||
           qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QPlainTextEdit*>(widget) ||
           qobject_cast<QTextEdit*>(widget) || qobject_cast<QAbstractItemView*>(widget) ||
           qobject_cast<QAbstractButton*>(widget);
}

// A text area that types the Tab key into its text is left with F6 (Ctrl+Tab goes to the next
// window of the main window).
bool typesTabs(QWidget* widget)
{
    if (auto* text = qobject_cast<QTextEdit*>(widget))
        return !text->tabChangesFocus() && !text->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
        return !plain->tabChangesFocus() && !plain->isReadOnly();
    return false;
}

// The control that has the focus inside window (a combo's line edit stands for the combo).
QWidget* focusIn(QWidget* window)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || (focus != window && !window->isAncestorOf(focus)))
        return nullptr;
    if (focus->parentWidget() && (qobject_cast<QComboBox*>(focus->parentWidget()) ||
                                  qobject_cast<QAbstractSpinBox*>(focus->parentWidget())))
        return focus->parentWidget();
    return focus;
}

// The first control of the Tab order that is shown and takes Tab.
QWidget* firstControl(QWidget* window)
{
    QWidget* at = window;
    for (int step = 0; step < 2000; ++step) {
        at = at->nextInFocusChain();
        if (at == window)
            break;
        if ((at->focusPolicy() & Qt::TabFocus) && shown(at, window) && window->isAncestorOf(at))
            return at;
    }
    return nullptr;
}

// How many shown controls of the window take Tab.
int takingTab(QWidget* window)
{
    int count = 0;
    for (QWidget* widget : window->findChildren<QWidget*>())
        count += mustBeReached(widget) && shown(widget, window) &&
                 (widget->focusPolicy() & Qt::TabFocus);
    return count;
}

// Keys go to the active window: the window walked comes to the front first.
void activate(QWidget* window)
{
    window->window()->activateWindow();
    AppHarness::settle();
}

} // namespace

QStringList tabOrderProblems(QWidget* window)
{
    activate(window);
    QStringList problems;
    QWidget* first = firstControl(window);
    if (!first)
        return {windowName(window) + QStringLiteral(": no control takes the focus")};
    first->setFocus(Qt::TabFocusReason);
    AppHarness::settle();
    QSet<QWidget*> reached;
    for (int step = 0; step < 400; ++step) {
        QWidget* focus = focusIn(window);
        if (!focus) {
            problems << windowName(window) + QStringLiteral(": Tab left the window");
            break;
        }
        if (reached.contains(focus) && step > 0)
            break;
        reached.insert(focus);
        QWidget* target = QApplication::focusWidget();
        if (typesTabs(focus))
            QTest::keyClick(target, Qt::Key_F6);
        else
            QTest::keyClick(target, Qt::Key_Tab);
        AppHarness::settle();
        if (focusIn(window) == focus) {
            if (takingTab(window) > 1)
                problems << windowName(window) + QStringLiteral(": Tab stays in ") + nameOf(focus);
            break;
        }
    }
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!mustBeReached(widget) || !shown(widget, window))
            continue;
        if (widget->focusPolicy() & Qt::TabFocus) {
            if (!reached.contains(widget))
                problems << windowName(window) + QStringLiteral(": Tab never reaches ") +
                                nameOf(widget);
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            if (Mnemonics::letterOf(button->text()).isNull() && button->shortcut().isEmpty())
                problems << windowName(window) + QStringLiteral(": no key reaches ") +
                                nameOf(widget);
        } else {
            problems << windowName(window) + QStringLiteral(": ") + nameOf(widget) +
                            QStringLiteral(" takes no keyboard focus");
        }
    }
    return problems;
}

QStringList mnemonicClashes(QWidget* window)
{
    QMap<QChar, QStringList> owners;
    const auto add = [&](const QString& text, const QString& owner) {
        const QChar letter = Mnemonics::letterOf(text);
        if (!letter.isNull())
            owners[letter] << owner;
    };
    if (!window->isWindow()) {
        if (const QMenuBar* main = window->window()->findChild<QMenuBar*>()) {
            if (!window->isAncestorOf(main)) {
                for (const QAction* top : main->actions())
                    add(top->text(), QStringLiteral("main menu \"%1\"").arg(top->text()));
            }
        }
    }
    for (const QMenuBar* bar : window->findChildren<QMenuBar*>()) {
        if (bar->isVisibleTo(window))
            for (const QAction* top : bar->actions())
                add(top->text(), QStringLiteral("menu \"%1\"").arg(top->text()));
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!qobject_cast<QToolButton*>(button) && button->isVisibleTo(window))
            add(button->text(), nameOf(button));
    }
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (label->buddy() && label->isVisibleTo(window))
            add(label->text(), QStringLiteral("caption \"%1\"").arg(label->text()));
    }
    for (const QGroupBox* box : window->findChildren<QGroupBox*>()) {
        if (box->isCheckable() && box->isVisibleTo(window))
            add(box->title(), QStringLiteral("group \"%1\"").arg(box->title()));
    }
    QStringList problems;
    for (auto it = owners.cbegin(); it != owners.cend(); ++it) {
        if (it->size() > 1)
            problems << windowName(window) +
                            QStringLiteral(": Alt+%1 is shared by ").arg(it.key().toUpper()) +
                            it->join(QStringLiteral(", "));
    }
    return problems;
}

namespace {

// What a key press may have done that the user sees: a message box, a window, a menu, a
// row more or less.
struct Seen
{
    qsizetype messages = 0;
    QSet<QWidget*> windows;
    int rows = 0;
    int frames = 0;

    static Seen now(const QTableView* grid)
    {
        Seen seen;
        seen.messages = ScriptedDialogs::get().shown().size();
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->isVisible())
                seen.windows.insert(top);
        }
        seen.rows = grid->model()->rowCount();
        if (auto* main = qobject_cast<QMainWindow*>(grid->window()))
            for (QMdiArea* area : main->findChildren<QMdiArea*>())
                seen.frames += int(area->subWindowList().size());
        return seen;
    }
    bool operator!=(const Seen& other) const
    {
        return messages != other.messages || windows != other.windows || rows != other.rows ||
               frames != other.frames;
    }
};

// Closes the windows and menus a key press opened, so the next check starts where this one did.
void closeOpenedSince(const Seen& before)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && !before.windows.contains(top))
            top->close();
    }
    AppHarness::settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QModelIndex firstShownCell(QTableView* grid)
{
    for (int column = 0; column < grid->model()->columnCount(); ++column) {
        if (!grid->isColumnHidden(column))
            return grid->model()->index(0, column);
    }
    return {};
}

} // namespace

QStringList gridKeyProblems(QWidget* window, const QStringList& keys)
{
    QStringList problems;
    activate(window);
    for (QTableView* grid : window->findChildren<QTableView*>()) {
        if (!shown(grid, window) || !grid->model() || grid->model()->rowCount() == 0)
            continue;
        const QString name = windowName(window) + QStringLiteral(": grid ") + nameOf(grid);
        for (const auto& [key, modifiers, keyName] :
             {std::tuple{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier), "Shift+F10"},
              std::tuple{Qt::Key_Menu, Qt::KeyboardModifiers(), "Menu"},
              std::tuple{Qt::Key_Return, Qt::KeyboardModifiers(), "Enter"},
              std::tuple{Qt::Key_Delete, Qt::KeyboardModifiers(), "Delete"}}) {
            if (!keys.contains(QString::fromLatin1(keyName)))
                continue;
            if (!grid->currentIndex().isValid() ||
                grid->isColumnHidden(grid->currentIndex().column()))
                grid->setCurrentIndex(firstShownCell(grid));
            grid->setFocus(Qt::TabFocusReason);
            const Seen before = Seen::now(grid);
            QTest::keyClick(grid, key, modifiers);
            AppHarness::settle();
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            const bool menuKey = key == Qt::Key_F10 || key == Qt::Key_Menu;
            if (menu) {
                menu->hide();
                AppHarness::settle();
            }
            if (menuKey ? !menu : !(Seen::now(grid) != before))
                problems << name + QStringLiteral(": %1 on a row does nothing").arg(keyName);
            closeOpenedSince(before);
            if (!grid->model() || grid->model()->rowCount() == 0)
                break;
        }
    }
    return problems;
}

QStringList enterProblems(QWidget* window)
{
    activate(window);
    // The hardest one-line input first: an editable combo keeps Enter unless told otherwise.
    QWidget* input = nullptr;
    for (QComboBox* combo : window->findChildren<QComboBox*>()) {
        if (!input && combo->isEditable() && shown(combo, window))
            input = combo->lineEdit();
    }
    for (QLineEdit* line : window->findChildren<QLineEdit*>()) {
        if (!input && shown(line, window) && !line->isReadOnly() &&
            !qobject_cast<QComboBox*>(line->parentWidget()) &&
            !qobject_cast<QAbstractSpinBox*>(line->parentWidget()))
            input = line;
    }
    if (!input)
        return {};
    input->setFocus(Qt::TabFocusReason);
    // Typed into first, as a user does (a box that was typed into may keep Enter for itself).
    QTest::keyClicks(input, QStringLiteral("1"));
    AppHarness::settle();
    QPushButton* defaultButton = nullptr;
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->isDefault() && shown(button, window))
            defaultButton = button;
    }
    if (!defaultButton) {
        // A dialog's work ends in one button, which Enter presses; a child window of the main
        // window may have none (its grid or its text take Enter).
        if (qobject_cast<QDialog*>(window))
            return {windowName(window) + QStringLiteral(": Enter in ") + nameOf(input) +
                    QStringLiteral(" presses no button")};
        return {};
    }
    QSignalSpy pressed(defaultButton, &QAbstractButton::clicked);
    QTest::keyClick(input, Qt::Key_Return);
    AppHarness::settle();
    if (pressed.isEmpty())
        return {windowName(window) + QStringLiteral(": Enter in ") + nameOf(input) +
                QStringLiteral(" does not press ") + nameOf(defaultButton)};
    return {};
}

bool escapeCloses(QWidget* window)
{
    QPointer<QWidget> watched = window;
    QPointer<QMdiSubWindow> frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    activate(window);
    QWidget* first = firstControl(window);
    (first ? first : window)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window,
                    Qt::Key_Escape);
    AppHarness::settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (frame)
        return !frame->isVisible();
    return !watched || !watched->isVisible();
}

} // namespace corvane::test::KeyboardWalk
