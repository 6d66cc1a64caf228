#pragma once

#include <QString>

#include <memory>

class QTemporaryDir;

namespace corvane::test {

/// Gives the running test a fresh application folder ($CORVANE_HOME) and a fresh
/// $XDG_CONFIG_HOME, and resets the program-wide state (shared connection, session words).
/// Installed for every test by the test mains; tests only read the paths.
class TestHome
{
public:
    /// Creates new folders, points the environment at them and resets global state.
    static void begin();
    /// Resets global state and removes the folders of the finished test.
    static void end();
    /// The current test's application folder.
    static QString appFolder();
    /// The current test's configuration folder ($XDG_CONFIG_HOME).
    static QString configFolder();
    /// A scratch folder for the test's own files (input files, outputs).
    static QString scratchFolder();
};

} // namespace corvane::test
