#include "datastore/DatabaseLocation.h"

#include "core/AppFolder.h"

#include <QRegularExpression>
#include <QSettings>
#include <QUrl>
#include <QUrlQuery>

namespace corvane::DatabaseLocation {
namespace {

const char* const UrlKey = "database/url";

const QString Schemes[] = {QStringLiteral("postgresql://"), QStringLiteral("postgres://")};

// Where the user information may end: the last "@" after the scheme (-1 when there is none).
// A password written without percent-encoding may hold "@", "/", "?" or "#", so only the last
// "@" is sure to stand after it; taking it hides too much rather than too little.
qsizetype userInfoEnd(const QString& url, qsizetype start)
{
    const qsizetype at = url.lastIndexOf(QLatin1Char('@'));
    return at >= start ? at : -1;
}

qsizetype afterScheme(const QString& url)
{
    return url.indexOf(QStringLiteral("://")) + 3;
}

} // namespace

QString settingsFile()
{
    return AppFolder::file(QStringLiteral("corvane.ini"));
}

QString current()
{
    const QString fromEnvironment = qEnvironmentVariable("CORVANE_DATABASE").trimmed();
    if (!fromEnvironment.isEmpty())
        return normalised(fromEnvironment);
    const QSettings settings(settingsFile(), QSettings::IniFormat);
    const QString fromSettings = settings.value(QLatin1String(UrlKey)).toString().trimmed();
    if (!fromSettings.isEmpty())
        return normalised(fromSettings);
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
    for (const QString& scheme : Schemes) {
        if (location.startsWith(scheme, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString normalised(const QString& location)
{
    for (const QString& scheme : Schemes) {
        if (location.startsWith(scheme, Qt::CaseInsensitive))
            return scheme + location.mid(scheme.size());
    }
    return location;
}

QString writtenPassword(const QString& location)
{
    if (!isPostgresUrl(location))
        return QString();
    const qsizetype start = afterScheme(location);
    const qsizetype end = userInfoEnd(location, start);
    const qsizetype colon = location.indexOf(QLatin1Char(':'), start);
    if (end < 0 || colon < 0 || colon > end)
        return QString();
    return QUrl::fromPercentEncoding(location.mid(colon + 1, end - colon - 1).toUtf8());
}

QString withoutPassword(const QString& location)
{
    if (!isPostgresUrl(location))
        return location;
    QString text = normalised(location);
    const qsizetype start = afterScheme(text);
    const qsizetype end = userInfoEnd(text, start);
    if (end >= 0) {
        const QString user = text.mid(start, end - start).section(QLatin1Char(':'), 0, 0);
        text = text.left(start) + user + text.mid(end);
    }
    // libpq also takes the password as a parameter of the URL.
    QUrl url(text);
    if (!url.isValid()) {
        static const QRegularExpression parameter(QStringLiteral("([?&])password=[^&]*"),
                                                  QRegularExpression::CaseInsensitiveOption);
        return text.replace(parameter, QStringLiteral("\\1password="));
    }
    QUrlQuery query(url);
    if (query.hasQueryItem(QStringLiteral("password"))) {
        query.removeAllQueryItems(QStringLiteral("password"));
        url.setQuery(query);
    }
    return url.toString();
}

QString serverDatabase(const QString& location)
{
    // Read from the URL without its password, so that a password written without
    // percent-encoding cannot be taken for a host, a port or a database name.
    const QUrl url(withoutPassword(location));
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
