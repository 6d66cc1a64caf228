#pragma once

#include <QObject>
#include <gtest/gtest.h>

namespace corvane::test {

/// The window's control of that objectName (the test fails when there is none).
template <class T> T* child(QObject* window, const char* name)
{
    T* found = window->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

} // namespace corvane::test
