#pragma once

#include "messages/MergeTokens.h"

#include <QString>
#include <QStringList>

namespace corvane {

/// The personal copy of a message: merge tokens "<<Field>>" (letter case ignored) replaced by
/// a member's values, in the fixed order EmailAdd, FirstName, LastName, Data1 … Data10, each
/// step working on the result of the one before. Values go into plain text and headers as
/// they are, into HTML escaped.
namespace MessageMerge {

/// The thirteen field names, in merge order.
const QStringList& fieldNames();

/// The body of a message file with the member's values merged in. HTML bodies carry the
/// tokens with their brackets written as "&lt;" and "&gt;"; only that form is replaced there,
/// by the value HTML-escaped (as the preview shows it: a value is text, never markup). Throws
/// Error when the values would make the copy too large (see MergeTokens::replace).
QString mergeBody(const QString& text, const MemberFields& member, bool isHtml);
/// A header template (To, Subject) with the plain tokens replaced.
QString mergeHeader(const QString& text, const MemberFields& member);

/// True for message file names the sender accepts: ending in ".htm", "html" or ".txt".
bool isSupportedFile(const QString& fileName);
/// True when the file is a plain-text message (its name ends in ".txt", any letter case).
bool isTextMessage(const QString& fileName);

} // namespace MessageMerge
} // namespace corvane
