#include "shell/ui/ChildWindowKeys.h"

#include "shell/ui/Mnemonics.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace corvane::ChildWindowKeys {
namespace {

const char* const AttachedProperty = "corvaneChildWindowKeys";

QMdiSubWindow* frameOf(QWidget* window)
{
    return qobject_cast<QMdiSubWindow*>(window->parentWidget());
}

// The default button a window shows, when it is there to be pressed.
QPushButton* defaultButton(QWidget* window)
{
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->isDefault() && button->isVisibleTo(window) && button->isEnabled())
            return button;
    }
    return nullptr;
}

class ChildWindowFilter : public QObject
{
public:
    explicit ChildWindowFilter(QWidget* window)
        : QObject(window)
        , m_window(window)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window)
            return false;
        switch (event->type()) {
        case QEvent::Close:
            // The frame's close box closes the frame first; a window closing itself leaves
            // its frame open and empty unless the frame follows, once the close went through.
            if (QMdiSubWindow* frame = frameOf(m_window))
                QTimer::singleShot(0, frame, [frame, window = m_window] {
                    if (frame->isVisible() && (!window || window->isHidden()))
                        frame->close();
                });
            break;
        case QEvent::KeyPress:
            return keyPressed(static_cast<QKeyEvent*>(event));
        case QEvent::WindowTitleChange:
        case QEvent::ModifiedChange:
            // After the frame has taken the window's caption, as it does on these events.
            if (QMdiSubWindow* frame = frameOf(m_window))
                QTimer::singleShot(0, frame, [frame, window = m_window] {
                    if (!window)
                        return;
                    QString caption = window->windowTitle();
                    caption.remove(QStringLiteral("[*]"));
                    frame->setWindowTitle(caption + QStringLiteral("[*]"));
                    frame->setWindowModified(window->isWindowModified());
                });
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Keys reach the window only when the control with the focus left them alone.
    bool keyPressed(QKeyEvent* key)
    {
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        if (key->key() == Qt::Key_Escape) {
            closeWithFrame(m_window);
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (QPushButton* button = defaultButton(m_window)) {
                button->click();
                return true;
            }
        }
        return false;
    }

    QPointer<QWidget> m_window;
};

} // namespace

void attach(QWidget* window)
{
    if (!window || window->property(AttachedProperty).toBool())
        return;
    window->setProperty(AttachedProperty, true);
    window->installEventFilter(new ChildWindowFilter(window));
    Mnemonics::assign(window);
}

bool closeWithFrame(QWidget* window)
{
    if (QMdiSubWindow* frame = frameOf(window))
        return frame->close();
    return window->close();
}

} // namespace corvane::ChildWindowKeys
