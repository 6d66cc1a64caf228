#pragma once

#include <QString>
#include <QStringList>

#include <array>

namespace corvane {

/// One member's merge values, in the order of the member columns: EmailAdd, FirstName,
/// LastName, Data1 … Data10. Values are stored trimmed of surrounding spaces.
struct MemberFields
{
    static constexpr int Count = 13;
    std::array<QString, Count> values;

    /// Sets a value by its 0-based column index (trimmed of surrounding spaces).
    void set(int index, const QString& value);
    const QString& emailAdd() const { return values[0]; }
    const QString& firstName() const { return values[1]; }
    const QString& lastName() const { return values[2]; }
};

/// The personal copy of a message: merge tokens "<<Field>>" (letter case ignored) replaced by
/// a member's values, in the fixed order EmailAdd, FirstName, LastName, Data1 … Data10, each
/// step working on the result of the one before. Values are inserted as they are.
namespace MessageMerge {

/// The thirteen field names, in merge order.
const QStringList& fieldNames();

/// The body of a message file with the member's values merged in. HTML bodies carry the
/// tokens with their brackets written as "&lt;" and "&gt;"; only that form is replaced there.
QString mergeBody(const QString& text, const MemberFields& member, bool isHtml);
/// A header template (To, Subject) with the plain tokens replaced.
QString mergeHeader(const QString& text, const MemberFields& member);

/// True for message file names the sender accepts: ending in ".htm", "html" or ".txt".
bool isSupportedFile(const QString& fileName);
/// True when the file is a plain-text message (its name ends in ".txt", any letter case).
bool isTextMessage(const QString& fileName);

} // namespace MessageMerge
} // namespace corvane
