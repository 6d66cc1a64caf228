/*
 * Lets std::runtime_error keep the description and stores the number beside it.
 */
#include "quillet/Error.h"

namespace quillet {

Error::Error(int number, const std::string& description)
    : std::runtime_error(description)
    , m_number(number)
{
}

} // namespace quillet
