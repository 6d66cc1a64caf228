#include "support/TestHome.h"

#include "datastore/Connections_DB.h"
#include "support/PostgresTestServer.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>

namespace corvane::test {
namespace {

std::unique_ptr<QTemporaryDir> g_root;

void resetGlobals()
{
    Connections_DB::CloseDatabase();
}

} // namespace

void TestHome::begin()
{
    resetGlobals();
    g_root = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/corvane-test-XXXXXX");
    QDir root(g_root->path());
    root.mkpath("home");
    root.mkpath("config");
    root.mkpath("scratch");
    setenv("CORVANE_HOME", QFile::encodeName(appFolder()).constData(), 1);
    setenv("XDG_CONFIG_HOME", QFile::encodeName(configFolder()).constData(), 1);
    // The application folder's SQLite file unless the test chooses another engine.
    unsetenv("CORVANE_DATABASE");
    // PostgreSQL passwords come only from what the test gives: not from the machine's
    // ~/.pgpass or environment.
    setenv("PGPASSFILE", QFile::encodeName(configFolder() + "/pgpass").constData(), 1);
    unsetenv("PGPASSWORD");
    // DNS questions go to a loopback port where nothing answers unless the test starts a DNS
    // server of its own: no test ever asks the machine's resolver.
    setenv("CORVANE_DNS", "127.0.0.1:9", 1);
}

void TestHome::end()
{
    resetGlobals();
    PostgresTestServer::dropTestDatabases();
    g_root.reset();
}

QString TestHome::appFolder()
{
    return g_root ? g_root->path() + "/home" : QString();
}

QString TestHome::configFolder()
{
    return g_root ? g_root->path() + "/config" : QString();
}

QString TestHome::scratchFolder()
{
    return g_root ? g_root->path() + "/scratch" : QString();
}

} // namespace corvane::test
