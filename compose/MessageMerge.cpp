#include "compose/MessageMerge.h"
#include "core/TextTrim.h"

namespace corvane {
namespace MessageMerge {

const QStringList& fieldNames()
{
    return MergeTokens::fieldNames();
}

QString mergeBody(const QString& text, const MemberFields& member, bool isHtml)
{
    if (isHtml)
        return MergeTokens::replaceInHtml(text, member);
    return mergeHeader(text, member);
}

QString mergeHeader(const QString& text, const MemberFields& member)
{
    return MergeTokens::replace(text, member, QStringLiteral("<<"), QStringLiteral(">>"));
}

bool isSupportedFile(const QString& fileName)
{
    const QString ending = fileName.right(4).toLower();
    return ending == QLatin1String(".htm") || ending == QLatin1String("html") ||
           ending == QLatin1String(".txt");
}

bool isTextMessage(const QString& fileName)
{
    return fileName.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive);
}

} // namespace MessageMerge
} // namespace corvane
