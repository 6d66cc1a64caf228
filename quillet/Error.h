#pragma once

#include "quillet/Export.h"

#include <stdexcept>
#include <string>

namespace quillet {

/// The exception every Quillet routine throws for an error it passes to its caller: a number
/// (the classic run-time error numbers, see the constants below) and a description (`what()`).
class QUILLET_API Error : public std::runtime_error
{
public:
    static constexpr int InvalidArgument = 5; ///< invalid procedure call or argument
    static constexpr int Overflow = 6;        ///< a value does not fit
    static constexpr int OutOfRange = 9;      ///< subscript out of range / nothing to index
    static constexpr int DivisionByZero = 11; ///< a size or width of 0
    static constexpr int FileNotFound = 53;   ///< a file to read does not exist
    static constexpr int FileAccess = 75;     ///< a file cannot be created, read or written
    static constexpr int DuplicateKey = 457;  ///< a key is already present
    static constexpr int Database = 3000;     ///< the database engine refused a statement

    /// Creates an error with the given number and description.
    Error(int number, const std::string& description);

    /// The error number; `what()` gives the description.
    int number() const noexcept { return m_number; }

private:
    int m_number;
};

} // namespace quillet
