#pragma once

#include <QApplication>
#include <QObject>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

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

} // namespace corvane::test
