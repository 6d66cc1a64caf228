// The preview window on a big list, on a prepared database:
//   bench_preview window LIST   time until the preview window is shown with its first
//                               addresses, a pick at the top, a jump to the last member and a
//                               pick there, scattered jumps; peak resident memory
//   bench_preview eager LIST    the reference: every address read into a string list model
//                               shown in a list view, as a window that loads the whole list does
// The application folder comes from $CORVANE_HOME; runs offscreen. Prints "key value" lines.
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"
#include "messages/ui/frmData.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QStringListModel>
#include <QTextEdit>

#include <cstdio>

using namespace corvane;

namespace {

long long peakRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

void pick(QListView* list, int row)
{
    const QModelIndex index = list->model()->index(row, 0);
    list->setCurrentIndex(index);
    list->scrollTo(index);
    QApplication::processEvents();
}

int window(const QString& listName)
{
    Connections_DB::OpenDatabase();
    const QString message = QStringLiteral(
        "Dear <<FirstName>> <<LastName>>,\nyour address is <<EmailAdd>> (<<Data1>>).\n");
    QElapsedTimer timer;
    timer.start();
    frmData preview(nullptr, frmData::Text, listName, message);
    preview.show();
    QApplication::processEvents();
    auto* list = preview.findChild<QListView*>(QStringLiteral("lstName"));
    const QString top = list->model()->index(0, 0).data().toString();
    const double open = timer.nsecsElapsed() / 1e9;
    timer.restart();
    pick(list, 0);
    const double pickTop = timer.nsecsElapsed() / 1e9;
    const int rows = list->model()->rowCount();
    timer.restart();
    pick(list, rows - 1);
    const double pickLast = timer.nsecsElapsed() / 1e9;
    timer.restart();
    // A user dragging the scroll bar and clicking: 100 jumps across the list.
    for (int jump = 0; jump < 100; ++jump)
        pick(list, int((long long)(rows - 1) * ((jump * 7919) % 100) / 100));
    const double perJump = timer.nsecsElapsed() / 1e9 / 100;
    const QString shown = preview.findChild<QTextEdit*>(QStringLiteral("txMSG"))->toPlainText();
    std::printf("rows %d\nopen_s %.3f\npick_first_ms %.3f\npick_last_ms %.3f\njump_pick_ms "
                "%.3f\npeak_rss_mb %.1f\n",
                rows, open, pickTop * 1000, pickLast * 1000, perJump * 1000, peakRssKb() / 1024.0);
    return top.isEmpty() || shown.contains(QLatin1String("<<")) ? 1 : 0;
}

int eager(const QString& listName)
{
    Connections_DB::OpenDatabase();
    QElapsedTimer timer;
    timer.start();
    QStringList addresses;
    Statement read = Connections_DB::gConnection().prepare(
        QStringLiteral("SELECT EmailAdd FROM Emails WHERE List_ID=? ORDER BY EmailAdd"));
    read.bindText(1, listName);
    while (read.step())
        addresses << read.text(0);
    QStringListModel model(addresses);
    QListView view;
    view.setUniformItemSizes(true);
    view.setModel(&model);
    view.show();
    QApplication::processEvents();
    std::printf("rows %d\nopen_s %.3f\npeak_rss_mb %.1f\n", model.rowCount(),
                timer.nsecsElapsed() / 1e9, peakRssKb() / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("window"))
        return window(args[2]);
    if (args.size() == 3 && args[1] == QLatin1String("eager"))
        return eager(args[2]);
    std::fprintf(stderr, "usage: bench_preview window|eager LIST\n");
    return 2;
}
