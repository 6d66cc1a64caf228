#include "EngineRun.h"

#include "datastore/Connections_DB.h"
#include "datastore/Database.h"

namespace corvane::test {

void watch(SendEngine& engine, RunLog& run)
{
    QObject::connect(&engine, &SendEngine::logLine, &engine,
                     [&run](const QString& l) { run.log << l; });
    QObject::connect(&engine, &SendEngine::memberStarted, &engine,
                     [&run](const QString& a) { run.started << a; });
    QObject::connect(&engine, &SendEngine::memberSent, &engine,
                     [&run](const QString& a) { run.sent << a; });
    QObject::connect(&engine, &SendEngine::memberSkipped, &engine,
                     [&run](const QString& a, const QString&) { run.skipped << a; });
    QObject::connect(&engine, &SendEngine::errorRaised, &engine,
                     [&run](const QString& e) { run.errors << e; });
    QObject::connect(&engine, &SendEngine::completed, &engine, [&run] { ++run.completed; });
    QObject::connect(&engine, &SendEngine::unsupportedFile, &engine, [&run] { ++run.unsupported; });
    QObject::connect(&engine, &SendEngine::statusCleared, &engine, [&run] { ++run.cleared; });
    QObject::connect(&engine, &SendEngine::waitingForDatabase, &engine, [&run] { ++run.waiting; });
    QObject::connect(&engine, &SendEngine::stateChanged, &engine,
                     [&run](SendState state) { run.states << state; });
}

QStringList recipients(const FakeTransport::Script& script)
{
    QStringList all;
    for (const auto& sent : script.sent)
        all << sent.to;
    return all;
}

QString scalar(const QString& sql)
{
    return Connections_DB::gConnection().scalar(sql).toString();
}

} // namespace corvane::test
