#pragma once

#include "FakeTransport.h"
#include "run/SendEngine.h"

#include <QList>
#include <QStringList>

namespace corvane::test {

/// What a send engine announced during a test.
struct RunLog
{
    QStringList log;
    QStringList started;
    QStringList sent;
    QStringList skipped;
    QStringList errors;
    QList<SendState> states;
    int completed = 0;
    int unsupported = 0;
    int cleared = 0;
    int waiting = 0;
};

/// Collects the engine's signals into run.
void watch(SendEngine& engine, RunLog& run);

/// The recipients of the messages the scripted server was handed, in order.
QStringList recipients(const FakeTransport::Script& script);

/// The first column of the first row of sql, on the test's database.
QString scalar(const QString& sql);

} // namespace corvane::test
