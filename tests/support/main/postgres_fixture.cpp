// The test run's PostgreSQL server: CTest starts it before the first test that needs it and stops
// it after the last, so the whole run shares one server instead of one per test program.
// Usage: postgres_fixture start|stop INFO_FILE
#include "support/PostgresTestServer.h"

#include <QCoreApplication>

#include <cstdio>
#include <stdexcept>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3 ||
        (arguments[1] != QLatin1String("start") && arguments[1] != QLatin1String("stop"))) {
        std::fprintf(stderr, "usage: postgres_fixture start|stop INFO_FILE\n");
        return 2;
    }
    try {
        if (arguments[1] == QLatin1String("start"))
            corvane::test::PostgresTestServer::startShared(arguments[2]);
        else
            corvane::test::PostgresTestServer::stopShared(arguments[2]);
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
