#pragma once

namespace corvane {

/// Test hook: when the environment variable names a path, creates <path>.waiting and waits
/// until <path>.go exists (at most a minute), so that a test can hold a program at one point
/// and run another meanwhile. Does nothing otherwise.
void pauseForTest(const char* variable);

} // namespace corvane
