/*
 * Serves the starter messages from resources compiled into the program and, for editing, gives
 * their pictures a place on disk. html() takes the raw text from builtInHtml(), copies each listed
 * picture the text uses out of the resources and points the text at the copy. Both read through
 * resource(), which makes sure the resources are registered before the first read.
 */
#include "messages/StarterTemplates.h"

#include "core/AppFolder.h"
#include "core/Error.h"

#include <QDir>
#include <QFile>

// Resources of a static library are registered by hand (outside any namespace).
static void registerTemplateResources()
{
    Q_INIT_RESOURCE(templates);
}

namespace corvane::StarterTemplates {
namespace {

const QString ResourceFolder = QStringLiteral(":/templates/");

// The pictures the templates show, by file name.
const QStringList& pictures()
{
    static const QStringList names{QStringLiteral("newsletter-header.png")};
    return names;
}

QByteArray resource(const QString& name)
{
    // A function-local static runs its initialiser once, on the first call, so registration
    // precedes the first open without a start-up call from elsewhere.
    static const bool registered = [] {
        registerTemplateResources();
        return true;
    }();
    (void)registered;
    QFile file(ResourceFolder + name);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(
            ErrorCode::FileNotFound,
            QStringLiteral("The starter template %1 is missing from the program.").arg(name));
    return file.readAll();
}

} // namespace

const QList<Template>& all()
{
    static const QList<Template> templates{
        {QStringLiteral("newsletter"), QStringLiteral("Newsletter")},
        {QStringLiteral("announcement"), QStringLiteral("Announcement")},
        {QStringLiteral("letter"), QStringLiteral("Plain letter")},
        {QStringLiteral("invitation"), QStringLiteral("Event invitation")},
    };
    return templates;
}

QString builtInHtml(const QString& key)
{
    for (const Template& t : all()) {
        // Only a key from all() becomes a resource name, so an unknown key ends in InvalidArgument
        // below rather than FileNotFound.
        if (t.key == key)
            return QString::fromUtf8(resource(key + QStringLiteral(".html")));
    }
    throw Error(ErrorCode::InvalidArgument,
                QStringLiteral("There is no starter template %1.").arg(key));
}

QString html(const QString& key, const QString& folder)
{
    QString text = builtInHtml(key);
    for (const QString& name : pictures()) {
        const QString attribute = QStringLiteral("src=\"") + name + QLatin1Char('"');
        if (!text.contains(attribute))
            continue;
        QDir().mkpath(folder);
        const QString path = QDir(folder).absoluteFilePath(name);
        if (!QFile::exists(path)) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(resource(name)) < 0)
                throw Error(ErrorCode::PathAccess,
                            QStringLiteral("The picture %1 cannot be written: %2")
                                .arg(path, file.errorString()));
        }
        // The path lands inside an attribute, so it is escaped: a folder "a&b" is written as
        // "a&amp;b".
        text.replace(attribute, QStringLiteral("src=\"") + path.toHtmlEscaped() + QLatin1Char('"'));
    }
    return text;
}

QString pictureFolder()
{
    return AppFolder::file(QStringLiteral("pictures"));
}

} // namespace corvane::StarterTemplates
