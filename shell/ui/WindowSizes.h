#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

class QWidget;

namespace corvane {

/// The sizes the user left the windows at, kept in the per-user settings file
/// ($XDG_CONFIG_HOME/corvane/desktop.conf), never in the database: each resizable window by
/// its objectName, and the main window's geometry.
namespace WindowSizes {

/// True when the user can resize the window: its minimum and maximum sizes differ.
bool isResizable(const QWidget* window);

/// The size a window with that objectName was last closed at; invalid when none is known.
QSize remembered(const QString& windowName);
/// Keeps a window's size for its next opening.
void remember(const QString& windowName, const QSize& size);

/// Makes a resizable window open at its remembered size and remember its size when it
/// closes. frame is what the user resizes: the window itself, or the MDI frame around it
/// (the remembered size is the window's own, without the frame). Fixed windows are left
/// alone.
void keep(QWidget* window, QWidget* frame);

/// The main window's saved geometry (QWidget::saveGeometry); empty on the first start.
QByteArray mainWindowGeometry();
void rememberMainWindowGeometry(const QByteArray& geometry);

} // namespace WindowSizes
} // namespace corvane
