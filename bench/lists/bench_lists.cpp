// Timings of the list services on a prepared database:
//   bench_lists model LIST       time until the editor's model shows its first rows, then
//                                scattered reads; peak resident memory
//   bench_lists validate LIST    scan and batch of the validation
//   bench_lists merge A B NEW    the merge of two lists
// The application folder comes from $CORVANE_HOME. Prints "key value" lines.
#include "lists/MemberColumns.h"
#include "lists/MemberTableModel.h"
#include "lists/MergeService.h"
#include "lists/ValidationService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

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

int model(const QString& list)
{
    QElapsedTimer timer;
    timer.start();
    MemberTableModel members;
    members.load(list);
    QString first;
    for (int row = 0; row < 30 && row < members.rowCount(); ++row)
        first += members.text(row, MemberColumns::EmailAdd);
    const double firstRows = timer.nsecsElapsed() / 1e9;
    timer.restart();
    // A user dragging the scroll bar: 200 jumps across the list, a screenful each.
    const int rows = members.rowCount();
    for (int jump = 0; jump < 200; ++jump) {
        const int top = int((long long)(rows - 30) * ((jump * 7919) % 200) / 200);
        for (int row = top; row < top + 30 && row < rows; ++row)
            first += members.text(row, MemberColumns::FirstName);
    }
    const double perJump = timer.nsecsElapsed() / 1e9 / 200;
    std::printf("rows %d\nfirst_rows_s %.3f\nscroll_jump_ms %.3f\npeak_rss_mb %.1f\n", rows,
                firstRows, perJump * 1000, peakRssKb() / 1024.0);
    return first.isEmpty() ? 1 : 0;
}

int validate(const QString& list)
{
    QElapsedTimer timer;
    timer.start();
    const ValidationPlan plan = ValidationService::scan(list);
    const double scan = timer.nsecsElapsed() / 1e9;
    ValidationService::apply(plan);
    const double total = timer.nsecsElapsed() / 1e9;
    std::printf("invalid %lld\nduplicates %lld\nscan_s %.3f\ntotal_s %.3f\npeak_rss_mb %.1f\n",
                plan.invalid, plan.duplicates, scan, total, peakRssKb() / 1024.0);
    return 0;
}

int merge(const QString& a, const QString& b, const QString& name)
{
    QElapsedTimer timer;
    timer.start();
    const long long entries = MergeService::merge(a, b, name, QStringLiteral("bench"));
    std::printf("entries %lld\ntotal_s %.3f\n", entries, timer.nsecsElapsed() / 1e9);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("model"))
        return model(args[1]);
    if (args.size() == 2 && args[0] == QLatin1String("validate"))
        return validate(args[1]);
    if (args.size() == 4 && args[0] == QLatin1String("merge"))
        return merge(args[1], args[2], args[3]);
    std::fprintf(stderr, "usage: bench_lists model LIST | validate LIST | merge A B NEW\n");
    return 2;
}
