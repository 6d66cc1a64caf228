#pragma once

#include "quillet/Export.h"

#include <string>

namespace quillet {

/// The library's version text, for programs that want to show which Quillet they run on.
QUILLET_API std::string Version();

} // namespace quillet
