#pragma once

#include "delivery/FakeTransport.h"
#include "delivery/ManualClock.h"
#include "run/SendEngineParts.h"

#include <QObject>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

namespace corvane::test {

/// The window's control of that objectName (the test fails when there is none).
template <class T> T* child(QObject* window, const char* name)
{
    T* found = window->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

/// The mail server and the time of a status-window test, in the test itself: the scripted
/// transport answers on a clock the test moves, so a window is driven with no server and a
/// pause takes no time. Lives longer than the windows given its parts.
struct ScriptedSending
{
    ManualClock clock;
    std::shared_ptr<FakeTransport::Script> script = [this] {
        auto made = std::make_shared<FakeTransport::Script>();
        made->clock = &clock;
        return made;
    }();

    /// What a status window makes its engine with: this script and this clock.
    SendEngineParts parts()
    {
        SendEngineParts parts;
        parts.makeTransport = FakeTransport::factory(script);
        parts.clock = &clock;
        return parts;
    }

    /// The recipients of the messages the server accepted and kept, in the order it got them.
    QStringList received() const
    {
        QStringList to;
        for (const FakeTransport::Sent& sent : script->sent) {
            if (sent.code == 0 && !sent.abandoned)
                to << sent.to;
        }
        return to;
    }

    /// Moves the time on until done holds (false when it never does).
    bool runUntil(const std::function<bool()>& done) { return clock.runUntil(done); }
};

} // namespace corvane::test
