#pragma once

#include "../BroadcastFixtures.h"
#include "shell/ui/WindowToolbox.h"
#include "support/ui/ScriptedDialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace corvane::test {

/// The open window of type T (test fails later on nullptr).
template <class T> T* openWindow()
{
    QCoreApplication::processEvents();
    return WindowToolbox::openWindow<T>();
}

inline void click(QPushButton* button)
{
    ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
}

/// Closes every window a test left open and lets deferred deletes run.
inline void closeAllWindows()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        widget->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

inline QStringList shownTexts()
{
    QStringList texts;
    for (const ScriptedDialogs::Shown& shown : ScriptedDialogs::get().shown())
        texts << shown.text;
    return texts;
}

} // namespace corvane::test
