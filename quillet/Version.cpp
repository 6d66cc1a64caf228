/*
 * Supplies the library's version as a fixed text.
 */
#include "quillet/Version.h"

namespace quillet {

std::string Version()
{
    return "1.0.0";
}

} // namespace quillet
