#pragma once

#include <QString>

namespace corvane {

/// Marks each copy's Message-ID with the broadcast group it belongs to, so that a return
/// quoting the Message-ID names the group. The mark is the first 12 hexadecimal digits of the
/// SHA-256 of the group's name in lower case: it tells the groups of this database apart
/// without showing recipients the group's name.
namespace BroadcastTag {

/// The mark of a group ("" for no group).
QString of(const QString& group);
/// The Message-ID of a copy for the group: "<time>.<random>.<mark>@domain" (without <>).
QString messageId(const QString& unique, const QString& group, const QString& domain);
/// The group of this database whose mark the Message-ID carries; "" when none does.
QString groupOf(const QString& messageId);

} // namespace BroadcastTag
} // namespace corvane
