#pragma once

#include "preflight/Preflight.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane {

struct Deliverability;

/// The message checks of the preflight: the largest copy's size, the parts of an HTML message
/// (text alternative, pictures, links) and the account's unsubscribe address.
namespace MessageChecks {

/// HTML beyond this many bytes is cut off by webmail (Gmail clips the rest behind a link).
constexpr qint64 ClipBytes = 102 * 1024;

/// What the largest copy measures.
struct CopySize
{
    QString member;        // whose copy it is
    qint64 htmlBytes = -1; // its HTML part; -1 for a plain-text message
    qint64 totalBytes = 0; // the whole copy as it goes to the server
};

/// Warn above ClipBytes of HTML; fail above the server's limit when it is known.
PreflightFinding size(const CopySize& copy, const std::optional<qint64>& serverLimit,
                      const QString& limitUnknownBecause);

/// The links of an HTML text that a reader cannot follow from a mail: every href of a and area
/// that is not an absolute http(s) or mailto address (links within the message, "#…", pass;
/// so do links that hold a merge field "<<…>>", which only a member's copy can tell).
QStringList badLinks(const QString& html);

/// One finding per problem (or one "ok"): a text alternative, no missing picture, no link that
/// is not absolute. missingPictures as MessagePictures::missing finds them; mergedHtml is a
/// member's copy (links with merge fields filled in), empty for a plain-text message.
QList<PreflightFinding> parts(bool isHtml, bool textAlternative, const QStringList& missingPictures,
                              const QString& mergedHtml);

/// The account gives an unsubscribe address (List-Unsubscribe), best with one click (https).
PreflightFinding unsubscribe(const Deliverability& settings);

/// A member's copy (merged, <<PostalAddress>> filled in) carries the account's postal address,
/// which US and EU rules ask commercial mail to show; a warning when the account has none or
/// the copy does not show it.
PreflightFinding postalAddress(const Deliverability& settings, const QString& mergedCopy,
                               bool isHtml);

} // namespace MessageChecks
} // namespace corvane
