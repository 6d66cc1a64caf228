#pragma once

#include "broadcast/EntryService.h"
#include "shell/SessionState.h"

#include <QObject>
#include <gtest/gtest.h>

namespace corvane::test {

/// Makes the entry the one in hand, as the broadcast manager does before it opens the status
/// window.
inline void chooseEntry(const EntryKey& key, const QString& totalSent = QString())
{
    SessionState& state = SessionState::instance();
    state.gBroadGroup = key.group;
    state.gEntryList = key.list;
    state.gEntryMessage = key.message;
    state.gEntryAccount = "Office";
    state.gEntryTotalSent = totalSent;
}

/// The window's control of that objectName (the test fails when there is none).
template <class T> T* child(QObject* window, const char* name)
{
    T* found = window->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

} // namespace corvane::test
