/*
 * Measures how wide Chromium lays out a piece of HTML at a chosen window width. layOut writes the
 * HTML and a measuring page to the scratch folder, runs the browser on the measuring page and
 * reads two widths from the DOM it prints. The browser runs within the call, so the caller waits
 * for it. Each early return leaves a text in layout.error, and the widths are filled in only after
 * the title has matched.
 */
#include "support/HeadlessBrowser.h"

#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include <unistd.h>

namespace corvane::test {
namespace {

// The copy is shown in a frame of the window's width (the browser's own windows are never
// narrower than 500 px); once it has loaded, its measures are written into the page's title,
// which the printed DOM carries.
QString measuringPage(const QString& copyUrl, int width)
{
    // The outer window's load event comes after the frame has loaded, so the script finds the
    // finished copy in contentDocument. A copy without an element of class mail-container reports
    // -1 as its container width.
    return QStringLiteral(
               "<!DOCTYPE html><html><head><title>measuring</title></head>"
               "<body style=\"margin:0\"><iframe id=\"copy\" src=\"%1\" "
               "style=\"width:%2px;height:900px;border:0\"></iframe><script>"
               "addEventListener('load', function () {"
               " var d = document.getElementById('copy').contentDocument;"
               " var c = d.querySelector('.mail-container');"
               " document.title = 'scroll=' + d.documentElement.scrollWidth + ' container=' +"
               " (c ? Math.round(c.getBoundingClientRect().width) : -1); });"
               "</script></body></html>")
        .arg(copyUrl)
        .arg(width);
}

// The file is closed when the function returns, before the browser is started to read it. The
// result lets the caller join two writes with || and stop at the first that fails.
bool writeFile(const QString& path, const QString& text, QString& error)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0)
        return true;
    error = file.errorString();
    return false;
}

} // namespace

HeadlessBrowser::Layout HeadlessBrowser::layOut(const QString& html, int windowWidth)
{
    Layout layout;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (program.isEmpty()) {
        layout.error = QStringLiteral("chromium is not installed (scripts/install-deps.sh)");
        return layout;
    }
    const QDir scratch(TestHome::scratchFolder());
    // The width is part of the names, so measuring at 400 and then at 600 leaves both pairs of
    // files for a look afterwards.
    const QString copy = scratch.filePath(QStringLiteral("copy-%1.html").arg(windowWidth));
    const QString page = scratch.filePath(QStringLiteral("measure-%1.html").arg(windowWidth));
    if (!writeFile(copy, html, layout.error) ||
        !writeFile(page, measuringPage(QUrl::fromLocalFile(copy).toString(), windowWidth),
                   layout.error))
        return layout;
    // A profile of its own keeps the user's settings out of the measurement, and keeps a Chromium
    // that is already open from taking over the page.
    const QString profile = scratch.filePath(QStringLiteral("chromium-%1").arg(windowWidth));
    // The window is 100 px wider than the frame, so a width of 600 opens a window of 700 and the
    // frame fits. The virtual time budget lets the page's timers run ahead of the clock before the
    // DOM is printed.
    QStringList arguments{
        QStringLiteral("--headless"),
        QStringLiteral("--disable-gpu"),
        QStringLiteral("--no-first-run"),
        QStringLiteral("--disable-background-networking"),
        QStringLiteral("--disable-component-update"),
        QStringLiteral("--disable-sync"),
        QStringLiteral("--disable-extensions"),
        QStringLiteral("--disable-default-apps"),
        QStringLiteral("--no-default-browser-check"),
        // Nothing leaves the machine: no name resolves, no proxy is asked.
        QStringLiteral("--host-resolver-rules=MAP * ~NOTFOUND"),
        QStringLiteral("--no-proxy-server"),
        QStringLiteral("--user-data-dir=") + profile,
        QStringLiteral("--window-size=%1,1000").arg(windowWidth + 100),
        // The page reads the frame's document, which comes from a file too.
        QStringLiteral("--allow-file-access-from-files"),
        QStringLiteral("--hide-scrollbars"),
        QStringLiteral("--virtual-time-budget=5000"),
        QStringLiteral("--dump-dom"),
        QUrl::fromLocalFile(page).toString(),
    };
    // Chromium's sandbox refuses to start as root; as any other user it stays on.
    if (geteuid() == 0)
        arguments.prepend(QStringLiteral("--no-sandbox"));
    QProcess browser;
    browser.start(program, arguments);
    if (!browser.waitForFinished(120000)) {
        browser.kill();
        // Waits for the killed process to be gone before the QProcess object is destroyed.
        browser.waitForFinished();
        layout.error = QStringLiteral("chromium did not finish");
        return layout;
    }
    const QString dom = QString::fromUtf8(browser.readAllStandardOutput());
    // A title of "scroll=620 container=600" gives 620 and 600. The minus sign is allowed for the
    // container's -1. If the script never ran, the title is still "measuring", which does not
    // match and ends in an error.
    static const QRegularExpression title(
        QStringLiteral("<title>scroll=(\\d+) container=(-?\\d+)</title>"));
    const QRegularExpressionMatch match = title.match(dom);
    if (!match.hasMatch()) {
        layout.error = QStringLiteral("no measure in the page: ") +
                       QString::fromUtf8(browser.readAllStandardError()).left(2000);
        return layout;
    }
    layout.scrollWidth = match.captured(1).toInt();
    layout.containerWidth = match.captured(2).toInt();
    return layout;
}

} // namespace corvane::test
