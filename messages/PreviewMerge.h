#pragma once

#include "messages/MergeTokens.h"

#include <QString>
#include <QStringList>

namespace corvane {

/// What the preview shows for one member: the editor's document with the merge tokens replaced
/// by the member's values, in the same order and letter-case-blind way as the sender's personal
/// copies.
namespace PreviewMerge {

enum class Mode {
    Text, // the text editor's plain text
    Html, // the HTML editor's document, as the HTML QTextDocument writes
};

/// The member's values as the preview uses them, from the thirteen stored values (EmailAdd,
/// FirstName, LastName, Data1 … Data10; "" for NULL). In text mode EmailAdd, FirstName,
/// LastName, Data1 and Data10 lose their surrounding spaces and Data2 … Data9 keep them; in
/// HTML mode every value is used as stored. Missing values are "".
MemberFields values(const QStringList& stored, Mode mode);

/// The message with the member's values merged in. In text mode the tokens are "<<Field>>" in
/// the plain text. In HTML mode message is the document's HTML, where a token typed in the
/// editor stands as "&lt;&lt;Field&gt;&gt;" when its characters share one format (a token whose
/// characters are formatted differently is interrupted by markup and stays, as it does when the
/// message is sent); each value is written so that it shows as literal text, whatever
/// characters it holds.
QString merge(const QString& message, const MemberFields& member, Mode mode);

} // namespace PreviewMerge
} // namespace corvane
