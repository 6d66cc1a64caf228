#pragma once

#include "messages/MergeTokens.h"

#include <QString>

#include <optional>

namespace corvane {

/// Single members of a list picked for a purpose other than a broadcast run: the first in list
/// order, the one with a given address, the one whose values make the largest copy.
namespace SampleMembers {

/// The list's first member in list order; none for an empty list.
std::optional<MemberFields> first(const QString& list);
/// The first member of the list with that address (letter case ignored); none when absent.
std::optional<MemberFields> withAddress(const QString& list, const QString& address);
/// The member whose values are longest together, so that his copy is the largest; none for an
/// empty list.
std::optional<MemberFields> longest(const QString& list);

} // namespace SampleMembers
} // namespace corvane
