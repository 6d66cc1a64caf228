#pragma once

#include <QString>

namespace corvane {

/// Marks each copy's Message-ID with the copy it is, so that a return quoting the Message-ID
/// can be bound to it: "<time>.<random>.<mark>@domain". The mark is the copy's keyed mark
/// (CopyTokens::mark: signed with the database's secret over the member's address and the
/// group), which only this database can make and which names one member of one broadcast.
/// Copies sent before marks were keyed carry an unkeyed mark instead: the first 12 hexadecimal
/// digits of the SHA-256 of the group's name in lower case, which anyone who has seen one copy
/// can quote; such a mark is still read, for returns of those copies only (see KeyedMarks).
namespace BroadcastTag {

/// The Message-ID of a copy with the mark (without <>; without a mark when it is "").
QString messageId(const QString& unique, const QString& mark, const QString& domain);
/// The mark a Message-ID carries: the last of at least three dot-separated words of its local
/// part; "" when it has none.
QString markOf(const QString& messageId);
/// True when the mark has the form of a keyed mark.
bool isKeyed(const QString& mark);
/// The unkeyed mark of a group ("" for no group), as copies carried it before.
QString unkeyedMark(const QString& group);
/// The group of this database whose unkeyed mark this is; "" when none is.
QString unkeyedGroup(const QString& mark);

} // namespace BroadcastTag
} // namespace corvane
