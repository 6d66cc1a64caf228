#include "datastore/DatabaseLocation.h"

#include "core/AppFolder.h"

#include <QSettings>
#include <QUrl>
#include <QUrlQuery>

namespace corvane::DatabaseLocation {
namespace {

const char* const UrlKey = "database/url";

} // namespace

QString settingsFile()
{
    return AppFolder::file(QStringLiteral("corvane.ini"));
}

QString current()
{
    const QString fromEnvironment = qEnvironmentVariable("CORVANE_DATABASE").trimmed();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QSettings settings(settingsFile(), QSettings::IniFormat);
    const QString fromSettings = settings.value(QLatin1String(UrlKey)).toString().trimmed();
    if (!fromSettings.isEmpty())
        return fromSettings;
    return AppFolder::path() + QStringLiteral("/email_list.db");
}

void save(const QString& url)
{
    QSettings settings(settingsFile(), QSettings::IniFormat);
    if (url.trimmed().isEmpty())
        settings.remove(QLatin1String(UrlKey));
    else
        settings.setValue(QLatin1String(UrlKey), url.trimmed());
}

bool isPostgresUrl(const QString& location)
{
    return location.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           location.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

QString withoutPassword(const QString& location)
{
    if (!isPostgresUrl(location))
        return location;
    QUrl url(location);
    if (!url.isValid())
        return location.section(QLatin1Char('@'), -1);
    url.setPassword(QString());
    // libpq also takes the password as a parameter of the URL.
    QUrlQuery query(url);
    if (query.hasQueryItem(QStringLiteral("password"))) {
        query.removeAllQueryItems(QStringLiteral("password"));
        url.setQuery(query);
    }
    return url.toString();
}

QString serverDatabase(const QString& location)
{
    const QUrl url(location);
    if (!url.isValid())
        return withoutPassword(location);
    QString text;
    if (!url.userName().isEmpty())
        text += url.userName() + QLatin1Char('@');
    text += url.host();
    if (url.port() > 0)
        text += QLatin1Char(':') + QString::number(url.port());
    return text + url.path();
}

QString describe(const QString& location)
{
    if (!isPostgresUrl(location))
        return location;
    return QStringLiteral("PostgreSQL ") + serverDatabase(location);
}

QString captionSuffix(const QString& location)
{
    return isPostgresUrl(location) ? QStringLiteral(" - ") + describe(location) : QString();
}

} // namespace corvane::DatabaseLocation
