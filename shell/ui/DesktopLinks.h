#pragma once

#include <QUrl>

#include <functional>

namespace corvane::DesktopLinks {

/// Hands a file, web address or mailto: link to the desktop, which opens it in the user's
/// program for it. Returns false when the desktop could not; callers show nothing then.
bool open(const QUrl& url);
/// Opens a local file.
bool openFile(const QString& path);

/// Replaces the desktop hand-over (tests record the links instead of starting a browser);
/// an empty function restores the desktop.
void setOpener(std::function<bool(const QUrl&)> opener);

} // namespace corvane::DesktopLinks
