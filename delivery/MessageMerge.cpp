#include "delivery/MessageMerge.h"
#include "datastore/TextTrim.h"

namespace corvane {
namespace {

QString replaceTokens(QString text, const MemberFields& member, const QString& open,
                      const QString& close)
{
    const QStringList& names = MessageMerge::fieldNames();
    for (int i = 0; i < MemberFields::Count; ++i)
        text.replace(open + names[i] + close, member.values[size_t(i)], Qt::CaseInsensitive);
    return text;
}

} // namespace

void MemberFields::set(int index, const QString& value)
{
    values[size_t(index)] = trimSpaces(value);
}

namespace MessageMerge {

const QStringList& fieldNames()
{
    static const QStringList names = {
        QStringLiteral("EmailAdd"), QStringLiteral("FirstName"), QStringLiteral("LastName"),
        QStringLiteral("Data1"),    QStringLiteral("Data2"),     QStringLiteral("Data3"),
        QStringLiteral("Data4"),    QStringLiteral("Data5"),     QStringLiteral("Data6"),
        QStringLiteral("Data7"),    QStringLiteral("Data8"),     QStringLiteral("Data9"),
        QStringLiteral("Data10"),
    };
    return names;
}

QString mergeBody(const QString& text, const MemberFields& member, bool isHtml)
{
    if (isHtml)
        return replaceTokens(text, member, QStringLiteral("&lt;&lt;"), QStringLiteral("&gt;&gt;"));
    return mergeHeader(text, member);
}

QString mergeHeader(const QString& text, const MemberFields& member)
{
    return replaceTokens(text, member, QStringLiteral("<<"), QStringLiteral(">>"));
}

bool isSupportedFile(const QString& fileName)
{
    // Four characters hold ".htm" and ".txt" with their dot but only "html" of ".html", so
    // "Page.HTML" is accepted through "html".
    const QString ending = fileName.right(4).toLower();
    return ending == QLatin1String(".htm") || ending == QLatin1String("html") ||
           ending == QLatin1String(".txt");
}

bool isTextMessage(const QString& fileName)
{
    return fileName.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive);
}

QString mergedCopyName(const QString& listId, long long index, bool isText)
{
    // The list name is the user's text: keep letters and digits, so that no name can reach
    // outside the temp folder or clash with a special name.
    QString safe;
    for (const QChar c : listId)
        safe += (c.isLetterOrNumber() || c == QLatin1Char('-')) ? c : QLatin1Char('_');
    return safe + QString::number(index) +
           (isText ? QStringLiteral(".txt") : QStringLiteral(".html"));
}

} // namespace MessageMerge
} // namespace corvane
