#pragma once

#include <functional>

namespace corvane::test {

/// Runs the event loop until done() holds; false when it still does not after milliseconds
/// (the bound only keeps a broken program from hanging the test program).
bool waitForEvents(const std::function<bool()>& done, int milliseconds = 60000);

} // namespace corvane::test
