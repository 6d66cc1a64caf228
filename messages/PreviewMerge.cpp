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
    return MergeTokens::replaceInHtml(message, member);
}

} // namespace corvane::PreviewMerge
