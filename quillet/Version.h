#pragma once

#include <string>

namespace quillet {

/// The library's version text, for programs that want to show which Quillet they run on.
std::string Version();

} // namespace quillet
