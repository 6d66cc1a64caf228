#include "compose/MessagePictures.h"

#include "compose/HtmlTokens.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QUrl>

namespace corvane::MessagePictures {
namespace {

// A URL scheme of two letters or more ("C:/x" is a drive, not a scheme).
QString schemeOf(const QString& value)
{
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]+):"));
    const auto match = scheme.match(value);
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

// The absolute path a picture source names, or "" when it is not a file on this disk.
QString localPath(const QString& source, const QString& folder)
{
    const QString value = source.trimmed();
    if (value.isEmpty() || value.startsWith(QLatin1String("//")))
        return QString();
    QString path = value;
    const QString scheme = schemeOf(value);
    if (scheme == QLatin1String("file")) {
        const QUrl url(value);
        path = url.isLocalFile() ? url.toLocalFile() : url.path();
        if (path.isEmpty())
            return QString();
    } else if (!scheme.isEmpty()) {
        return QString();
    }
    const QString absolute = QDir::cleanPath(QDir(folder).absoluteFilePath(path));
    // An editor may write a name with spaces as "%20": take the decoded name when only that
    // one exists.
    if (!QFileInfo::exists(absolute) && path.contains(QLatin1Char('%'))) {
        const QString decoded = QDir::cleanPath(
            QDir(folder).absoluteFilePath(QUrl::fromPercentEncoding(path.toUtf8())));
        if (QFileInfo::exists(decoded))
            return decoded;
    }
    return absolute;
}

bool isPictureAttribute(const HtmlToken& token, const HtmlAttribute& attribute)
{
    return (attribute.name == QLatin1String("src") && token.name == QLatin1String("img")) ||
           attribute.name == QLatin1String("background");
}

bool readable(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isReadable();
}

} // namespace

QList<Reference> localReferences(const QString& html, const QString& folder)
{
    QList<Reference> references;
    HtmlTokenizer tokens(html);
    HtmlToken token;
    while (tokens.next(token)) {
        if (token.kind != HtmlToken::Kind::StartTag)
            continue;
        for (const HtmlAttribute& attribute : token.attributes) {
            if (attribute.valueStart < 0 || !isPictureAttribute(token, attribute))
                continue;
            const QString path = localPath(attribute.value, folder);
            if (path.isEmpty())
                continue;
            const bool merged = attribute.value.contains(QLatin1String("<<")) &&
                                attribute.value.contains(QLatin1String(">>"));
            references << Reference{attribute.valueStart, attribute.valueLength, path, merged};
        }
    }
    return references;
}

QStringList missing(const QString& html, const QString& folder)
{
    QStringList paths;
    for (const Reference& reference : localReferences(html, folder)) {
        if (!reference.hasMergeToken && !readable(reference.path) &&
            !paths.contains(reference.path))
            paths << reference.path;
    }
    return paths;
}

Embedded embed(const QString& html, const QString& folder, const QByteArray& idSuffix)
{
    Embedded result;
    const QList<Reference> references = localReferences(html, folder);
    if (references.isEmpty()) {
        result.html = html;
        return result;
    }
    QHash<QString, QByteArray> ids;
    qsizetype from = 0;
    for (const Reference& reference : references) {
        if (reference.hasMergeToken)
            continue;
        QByteArray id = ids.value(reference.path);
        if (id.isEmpty()) {
            id = "picture" + QByteArray::number(result.pictures.size() + 1) + "." + idSuffix;
            ids.insert(reference.path, id);
            result.pictures << Picture{reference.path, id};
        }
        result.html += QStringView(html).mid(from, reference.start - from);
        result.html += QStringLiteral("cid:") + QString::fromLatin1(id);
        from = reference.start + reference.length;
    }
    result.html += QStringView(html).mid(from);
    return result;
}

} // namespace corvane::MessagePictures
