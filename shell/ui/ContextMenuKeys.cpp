/*
 * Opens context menus from the keyboard, for the Menu key and Shift+F10. install puts one filter
 * on the application, which sees key presses before their widgets do. The filter finds the focused
 * widget, menuPlace picks a point in it, and a context-menu event is sent there as if by a right
 * click. m_menuKeyDown links press and release, so the platform's own event for the same key can
 * be dropped.
 */
#include "shell/ui/ContextMenuKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace corvane::ContextMenuKeys {
namespace {

bool isMenuKey(const QKeyEvent* key)
{
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    return (key->key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
           (key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
}

// Where a right click would have landed: the widget that takes it (a scroll area's viewport)
// and the point in it.
std::pair<QWidget*, QPoint> menuPlace(QWidget* focus)
{
    if (auto* view = qobject_cast<QAbstractItemView*>(focus)) {
        const QRect item = view->visualRect(view->currentIndex());
        const QRect shown = view->viewport()->rect();
        // With no current item, or one scrolled out of view, the menu opens near the top centre of
        // the viewport.
        return {view->viewport(), item.isValid() && shown.intersects(item)
                                      ? item.intersected(shown).center()
                                      : QPoint(shown.center().x(), shown.top() + 4)};
    }
    if (auto* text = qobject_cast<QTextEdit*>(focus))
        return {text->viewport(), text->cursorRect().center()};
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
        return {plain->viewport(), plain->cursorRect().center()};
    return {focus, focus->rect().center()};
}

class MenuKeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Not consumed: the release only ends the suppression below and travels on.
        if (event->type() == QEvent::KeyRelease &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Menu)
            m_menuKeyDown = false;
        // Events passed to sendEvent are not spontaneous, so the request made below gets through
        // this test.
        if (event->type() == QEvent::ContextMenu && m_menuKeyDown &&
            static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard &&
            event->spontaneous())
            return true; // the platform's own menu for the key already shown
        // Key events also pass through window objects that are not widgets; skipping those avoids
        // handling one press twice.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!isMenuKey(key))
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        QWidget* focus = QApplication::focusWidget();
        // The focus counts only when it is the watched widget or lies inside it; otherwise the
        // menu belongs to the watched widget.
        if (!focus || (focus != widget && !widget->isAncestorOf(focus)))
            focus = widget;
        // Set before sending, because a handler may run its menu in a nested event loop during
        // which the platform's event arrives. Shift+F10 leaves it false.
        m_menuKeyDown = key->key() == Qt::Key_Menu;
        const auto [target, pos] = menuPlace(focus);
        QContextMenuEvent request(QContextMenuEvent::Keyboard, pos, target->mapToGlobal(pos),
                                  key->modifiers());
        QApplication::sendEvent(target, &request);
        return true;
    }

private:
    bool m_menuKeyDown = false;
};

} // namespace

void install()
{
    static MenuKeyFilter* filter = nullptr;
    // Without an application nothing is stored, so a later call can still install the filter.
    if (filter || !qApp)
        return;
    filter = new MenuKeyFilter(qApp);
    qApp->installEventFilter(filter);
}

} // namespace corvane::ContextMenuKeys
