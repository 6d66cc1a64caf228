#include "delivery/ListUnsubscribe.h"

#include "delivery/MessageMerge.h"

#include <QUrl>

namespace corvane::ListUnsubscribe {
namespace {

QString token(bool isHtml)
{
    return isHtml ? QStringLiteral("&lt;&lt;Unsubscribe&gt;&gt;")
                  : QStringLiteral("<<Unsubscribe>>");
}

QString mailtoUrl(const QString& setting)
{
    const QString value = setting.trimmed();
    if (value.isEmpty() || value.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        return value;
    return QStringLiteral("mailto:") + value;
}

QString merged(const QString& setting, const MemberFields& member)
{
    MemberFields encoded;
    for (int i = 0; i < MemberFields::Count; ++i)
        encoded.values[size_t(i)] =
            QString::fromLatin1(QUrl::toPercentEncoding(member.values[size_t(i)]));
    return MessageMerge::mergeHeader(setting.trimmed(), encoded);
}

} // namespace

Addresses forMember(const QString& mailtoSetting, const QString& httpsSetting,
                    const MemberFields& member)
{
    Addresses addresses;
    if (!mailtoSetting.trimmed().isEmpty())
        addresses.mailto = merged(mailtoUrl(mailtoSetting), member);
    if (!httpsSetting.trimmed().isEmpty())
        addresses.https = merged(httpsSetting, member);
    return addresses;
}

bool hasToken(const QString& body, bool isHtml)
{
    return body.contains(token(isHtml), Qt::CaseInsensitive);
}

QString replaceToken(const QString& body, const QString& address, bool isHtml)
{
    if (!hasToken(body, isHtml))
        return body;
    return QString(body).replace(token(isHtml), isHtml ? address.toHtmlEscaped() : address,
                                 Qt::CaseInsensitive);
}

} // namespace corvane::ListUnsubscribe
