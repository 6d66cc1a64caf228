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

/// The account's settings with the member's values merged in (merge tokens "<<Field>>" as in
/// a header), each value percent-encoded so that the result stays one URL whatever it holds;
/// a bare address as the mailto setting becomes a mailto: URL.
Addresses forMember(const QString& mailtoSetting, const QString& httpsSetting,
                    const MemberFields& member);

/// True when a message body holds the token <<Unsubscribe>> (in HTML written with &lt; and
/// &gt;), letter case ignored.
bool hasToken(const QString& body, bool isHtml);
/// The body with every <<Unsubscribe>> token replaced by the address (HTML-escaped in HTML).
QString replaceToken(const QString& body, const QString& address, bool isHtml);

} // namespace ListUnsubscribe
} // namespace corvane
