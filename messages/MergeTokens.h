#pragma once

#include <QString>
#include <QStringList>

#include <array>

namespace corvane {

/// One member's merge values, in the order of the member columns: EmailAdd, FirstName,
/// LastName, Data1 … Data10.
struct MemberFields
{
    static constexpr int Count = 13;
    std::array<QString, Count> values;

    /// Sets a value by its 0-based column index, trimmed of surrounding spaces.
    void set(int index, const QString& value);
    const QString& emailAdd() const { return values[0]; }
    const QString& firstName() const { return values[1]; }
    const QString& lastName() const { return values[2]; }
};

/// The merge-token syntax of the whole program: open + field name + close ("<<FirstName>>",
/// or "&lt;&lt;FirstName&gt;&gt;" in HTML source), letter case ignored. Used by the sender's
/// personal copies and by the preview, so both replace tokens the same way.
namespace MergeTokens {

/// The thirteen field names, in merge order.
const QStringList& fieldNames();

/// text with every token of the thirteen fields replaced by the member's value, in the fixed
/// order EmailAdd, FirstName, LastName, Data1 … Data10, each step working on the result of the
/// one before (a value holding a later token has it replaced too). Values are inserted as they
/// are; other text between open and close stays. Throws Error when the values would make the
/// text more than 16 million characters longer (values that multiply each other's tokens).
QString replace(const QString& text, const MemberFields& member, const QString& open,
                const QString& close);

/// A value written so that HTML shows it as its characters, in text or in an attribute value
/// quoted either way: &, <, >, " and ' escaped.
QString escapeHtml(const QString& value);

/// An HTML body (a message file, or the editor's document) with the tokens of its HTML form
/// ("&lt;&lt;Field&gt;&gt;") replaced as replace() does, each value escaped by escapeHtml():
/// whatever a member's value holds stays text, never markup (a picture, a link, an attribute).
QString replaceInHtml(const QString& html, const MemberFields& member);

/// True when a list's name for a data column can stand in a token: not empty, without the
/// characters of the token syntax and of HTML ("<", ">", "&", ";", quotes), and not the name of
/// another field or of a value the sender fills in (EmailAdd … Data10, Unsubscribe,
/// PostalAddress), letter case ignored.
bool isColumnNameToken(const QString& name);

/// text with the tokens of a list's column names ("<<City>>" where Data1 is named "City",
/// letter case ignored) written as the tokens of their columns ("<<Data1>>"), so that the
/// merge reads both. labels[i] names Data(i + 1), as ColumnLabels::of gives them; names that
/// cannot stand in a token (isColumnNameToken) are passed over. Applied to the sender's
/// message before any member's value is in it.
QString withColumnFields(const QString& text, const QStringList& labels, bool isHtml);

/// True when text holds the token of one named value ("<<Unsubscribe>>", in HTML
/// "&lt;&lt;Unsubscribe&gt;&gt;"), letter case ignored.
bool hasNamedToken(const QString& text, const QString& name, bool isHtml);
/// text with every token of that name replaced by value (escaped in HTML, as the field
/// values are).
QString replaceNamedToken(const QString& text, const QString& name, const QString& value,
                          bool isHtml);

} // namespace MergeTokens
} // namespace corvane
