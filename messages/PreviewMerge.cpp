#include "messages/PreviewMerge.h"

#include "core/TextTrim.h"

namespace corvane::PreviewMerge {

MemberFields values(const QStringList& stored, Mode mode)
{
    // The columns whose values the text preview trims: EmailAdd, FirstName, LastName, Data1
    // and Data10. The others keep what the user stored, spaces included.
    static constexpr bool Trimmed[MemberFields::Count] = {
        true, true, true, true, false, false, false, false, false, false, false, false, true};
    MemberFields member;
    for (int i = 0; i < MemberFields::Count; ++i) {
        const QString value = stored.value(i);
        member.values[size_t(i)] = mode == Mode::Text && Trimmed[i] ? trimSpaces(value) : value;
    }
    return member;
}

QString merge(const QString& message, const MemberFields& member, Mode mode)
{
    if (mode == Mode::Text)
        return MergeTokens::replace(message, member, QStringLiteral("<<"), QStringLiteral(">>"));
    // In the document's HTML a value must be escaped to show as typed; an escaped value that
    // holds a later token carries it in the escaped form, so the later step replaces it too.
    MemberFields escaped;
    for (int i = 0; i < MemberFields::Count; ++i)
        escaped.values[size_t(i)] = member.values[size_t(i)].toHtmlEscaped();
    return MergeTokens::replace(message, escaped, QStringLiteral("&lt;&lt;"),
                                QStringLiteral("&gt;&gt;"));
}

} // namespace corvane::PreviewMerge
