#pragma once

#include "delivery/FakeTransport.h"
#include "delivery/ManualClock.h"
#include "run/SendEngineParts.h"

#include <QApplication>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace corvane {
class frmBroadMgr;
}

namespace corvane::test {

class AppHarness;

/// The visible top-level window of that class, or nullptr.
template <class T> T* topLevel()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<T*>(widget); found && found->isVisible())
            return found;
    }
    return nullptr;
}

/// The broadcast manager, opened from the main window on the group, with the entry of that
/// message file in hand (right-clicked, its menu closed again); nullptr when the group or the
/// entry is not there.
frmBroadMgr* managerAtEntry(AppHarness& app, const QString& group, const QString& message);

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
