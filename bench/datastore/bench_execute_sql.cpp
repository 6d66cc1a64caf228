// Runs a batch of single-row INSERTs into Emails through the data access layer and prints the
// elapsed time. Usage: bench_execute_sql HOME_DIR BATCH_FILE
#include "datastore/Connections_DB.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    setenv("CORVANE_HOME", argv[1], 1);
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QString batch = QString::fromUtf8(file.readAll());
    corvane::Connections_DB::OpenDatabase();
    QElapsedTimer timer;
    timer.start();
    corvane::Connections_DB::ExecuteSql(batch, true);
    QTextStream(stdout) << timer.nsecsElapsed() / 1e9 << '\n';
    return 0;
}
