#pragma once

#include <QString>

namespace corvane {

struct MemberFields;

/// A delivery account's unsubscribe addresses made personal for one member, for the
/// List-Unsubscribe header and the <<Unsubscribe>> token of a message.
namespace ListUnsubscribe {

/// One member's addresses: a mailto: URL and an https URL, either may be empty.
struct Addresses
{
    QString mailto;
    QString https;
    bool isEmpty() const { return mailto.isEmpty() && https.isEmpty(); }
    /// What <<Unsubscribe>> gives: the web address when there is one, else the mailto: URL.
    QString forBody() const { return https.isEmpty() ? mailto : https; }
};

/// The account's settings made personal. A setting with merge fields ("<<Field>>" as in a
/// header) gets the member's values, encoded so that the result stays one URL whatever they
/// hold: percent-encoded in a web address and in a mailto: query, and in the address of a
/// mailto: URL so that it reads back as one valid address ('@' of a value as '=':
/// leave+ann=example.org@shop.example). A setting without merge fields gets the copy's token,
/// when one is given: the web address as …/TOKEN, the mailto address as leave+TOKEN@….
/// A bare address as the mailto setting becomes a mailto: URL.
Addresses forMember(const QString& mailtoSetting, const QString& httpsSetting,
                    const MemberFields& member, const QString& copyToken = QString());
/// True when a setting holds a merge field ("<<Field>>"); such settings carry no token.
bool hasMergeFields(const QString& setting);

/// True when a message body holds the token <<Unsubscribe>> (in HTML written with &lt; and
/// &gt;), letter case ignored.
bool hasToken(const QString& body, bool isHtml);
/// The body with every <<Unsubscribe>> token replaced by the address (HTML-escaped in HTML).
QString replaceToken(const QString& body, const QString& address, bool isHtml);

} // namespace ListUnsubscribe
} // namespace corvane
