#include "compose/ListUnsubscribe.h"

#include "compose/MessageMerge.h"
#include "messages/MergeTokens.h"

#include <QUrl>

#include <algorithm>
#include <cctype>
#include <functional>

namespace corvane::ListUnsubscribe {
namespace {

QString mailtoUrl(const QString& setting)
{
    const QString value = setting.trimmed();
    if (value.isEmpty() || value.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        return value;
    return QStringLiteral("mailto:") + value;
}

QString mergedWith(const QString& text, const MemberFields& member,
                   const std::function<QString(const QString&)>& encode)
{
    MemberFields encoded;
    for (int i = 0; i < MemberFields::Count; ++i)
        encoded.values[size_t(i)] = encode(member.values[size_t(i)]);
    return MessageMerge::mergeHeader(text, encoded);
}

QString percentEncoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// A member's value inside the local part of a mailto: address, written so that the URL reads
// back as one valid address: '@' becomes '=' (as in bounce+ann=example.org@…), characters an
// address may hold stay (percent-encoded where a URL needs it), and any other byte becomes
// "%HH" in the address itself ("%25HH" in the URL).
QString localPartValue(const QString& value)
{
    static const QByteArray urlLiteral = "-._~!$'*+"; // letters and digits besides
    static const QByteArray atextEncoded = "#%&/=?^`{|}";
    QString out;
    for (const char c : value.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        const QString hex = QStringLiteral("%1").arg(uint(byte), 2, 16, QLatin1Char('0')).toUpper();
        if (c == '@')
            out += QStringLiteral("%3D");
        else if (std::isalnum(byte) && byte < 0x80)
            out += QLatin1Char(c);
        else if (urlLiteral.contains(c))
            out += QLatin1Char(c);
        else if (atextEncoded.contains(c))
            out += QLatin1Char('%') + hex;
        else
            out += QStringLiteral("%25") + hex;
    }
    return out;
}

// The mailto: URL with the member's values: in the address by localPartValue, in the query
// (subject=, body=) percent-encoded.
QString mergedMailto(const QString& url, const MemberFields& member)
{
    const qsizetype query = url.indexOf(QLatin1Char('?'));
    const QString address = query < 0 ? url : url.left(query);
    const QString rest = query < 0 ? QString() : url.mid(query);
    return mergedWith(address, member, localPartValue) + mergedWith(rest, member, percentEncoded);
}

// mailto:leave@shop.example?subject=x -> mailto:leave+TOKEN@shop.example?subject=x
QString mailtoWithToken(const QString& url, const QString& token)
{
    const qsizetype query = url.indexOf(QLatin1Char('?'));
    const qsizetype at = (query < 0 ? url : url.left(query)).lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return url;
    return url.left(at) + QLatin1Char('+') + token + url.mid(at);
}

// https://shop.example/u?x=1 -> https://shop.example/u/TOKEN?x=1
QString urlWithToken(const QString& url, const QString& token)
{
    qsizetype end = url.size();
    for (const QChar stop : {QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = url.indexOf(stop);
        if (at >= 0)
            end = std::min(end, at);
    }
    const QString path = url.left(end);
    return path + (path.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + token +
           url.mid(end);
}

} // namespace

bool hasMergeFields(const QString& setting)
{
    return setting.contains(QLatin1String("<<")) && setting.contains(QLatin1String(">>"));
}

Addresses forMember(const QString& mailtoSetting, const QString& httpsSetting,
                    const MemberFields& member, const QString& copyToken)
{
    Addresses addresses;
    if (!mailtoSetting.trimmed().isEmpty()) {
        const QString url = mailtoUrl(mailtoSetting);
        if (hasMergeFields(url))
            addresses.mailto = mergedMailto(url, member);
        else
            addresses.mailto = copyToken.isEmpty() ? url : mailtoWithToken(url, copyToken);
    }
    if (!httpsSetting.trimmed().isEmpty()) {
        const QString url = httpsSetting.trimmed();
        if (hasMergeFields(url))
            addresses.https = mergedWith(url, member, percentEncoded);
        else
            addresses.https = copyToken.isEmpty() ? url : urlWithToken(url, copyToken);
    }
    return addresses;
}

bool hasToken(const QString& body, bool isHtml)
{
    return MergeTokens::hasNamedToken(body, QStringLiteral("Unsubscribe"), isHtml);
}

QString replaceToken(const QString& body, const QString& address, bool isHtml)
{
    return MergeTokens::replaceNamedToken(body, QStringLiteral("Unsubscribe"), address, isHtml);
}

} // namespace corvane::ListUnsubscribe
