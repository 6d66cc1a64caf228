/*
 * Sends links, and local files turned into file URLs, through open to the replacement opener if
 * one is set, otherwise to the desktop.
 */
#include "shell/ui/DesktopLinks.h"

#include <QDesktopServices>

namespace corvane::DesktopLinks {
namespace {

std::function<bool(const QUrl&)>& opener()
{
    static std::function<bool(const QUrl&)> current;
    return current;
}

} // namespace

bool open(const QUrl& url)
{
    // Refused here, so a replacement opener never sees an empty or invalid link.
    if (url.isEmpty() || !url.isValid())
        return false;
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

bool openFile(const QString& path)
{
    return open(QUrl::fromLocalFile(path));
}

void setOpener(std::function<bool(const QUrl&)> newOpener)
{
    opener() = std::move(newOpener);
}

} // namespace corvane::DesktopLinks
