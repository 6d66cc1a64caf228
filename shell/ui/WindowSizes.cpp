/*
 * Saves window sizes and the main window's geometry in the desktop settings. keep handles one
 * window: it applies the remembered size, then leaves a SizeKeeper on the frame that stores the
 * size at closing. Entries go by objectName, so windows of the same name share one.
 */
#include "shell/ui/WindowSizes.h"

#include "shell/ui/DesktopSettings.h"

#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QSettings>
#include <QWidget>

#include <memory>

namespace corvane::WindowSizes {
namespace {

// Read afresh each time: the folder follows $XDG_CONFIG_HOME, which tests change per test.
std::unique_ptr<QSettings> settings()
{
    return DesktopSettings::open();
}

QString sizeKey(const QString& windowName)
{
    return QStringLiteral("windows/%1/size").arg(windowName);
}

// Remembers the window's size when its frame closes.
class SizeKeeper : public QObject
{
public:
    // The frame owns the keeper and deletes it; the QPointer covers a window that goes first.
    SizeKeeper(QWidget* window, QWidget* frame)
        : QObject(frame)
        , m_window(window)
    {
        frame->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // This runs before the frame handles the event, so the size is stored even if closing is
        // then refused.
        if (event->type() == QEvent::Close && m_window && !m_window->objectName().isEmpty())
            remember(m_window->objectName(), m_window->size());
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_window;
};

} // namespace

bool isResizable(const QWidget* window)
{
    if (const QLayout* layout = window->layout();
        layout && layout->sizeConstraint() == QLayout::SetFixedSize)
        return false;
    return window->minimumSize() != window->maximumSize();
}

QSize remembered(const QString& windowName)
{
    const QSize size = settings()->value(sizeKey(windowName)).toSize();
    // A missing entry reads as an invalid size, and one with a zero side is dropped as well.
    return size.isValid() && !size.isEmpty() ? size : QSize();
}

void remember(const QString& windowName, const QSize& size)
{
    settings()->setValue(sizeKey(windowName), size);
}

void keep(QWidget* window, QWidget* frame)
{
    if (!isResizable(window) || window->objectName().isEmpty())
        return;
    if (const QSize size = remembered(window->objectName()); size.isValid()) {
        // The maximum is applied last, so it wins over both minimums.
        const QSize wanted = size.expandedTo(window->minimumSizeHint())
                                 .expandedTo(window->minimumSize())
                                 .boundedTo(window->maximumSize());
        // Adding the difference keeps the frame's borders: a 420 x 330 frame around a 400 x 300
        // window that wants 500 x 350 becomes 520 x 380.
        frame->resize(frame->size() + (wanted - window->size()));
    }
    new SizeKeeper(window, frame);
}

QByteArray mainWindowGeometry()
{
    return settings()->value(QStringLiteral("mainWindow/geometry")).toByteArray();
}

void rememberMainWindowGeometry(const QByteArray& geometry)
{
    settings()->setValue(QStringLiteral("mainWindow/geometry"), geometry);
}

} // namespace corvane::WindowSizes
