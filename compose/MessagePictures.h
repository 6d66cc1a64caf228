#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace corvane {

/// The pictures an HTML message takes from the sender's disk. An image source (the src of
/// img, the background attribute of any element) is local when it is a file: URL, an absolute
/// path or a path relative to the message file's folder; http(s), cid:, data: and other
/// addresses stay as they are, so remote pictures remain links.
namespace MessagePictures {

/// A local picture reference: where its raw attribute value stands in the HTML and the
/// absolute path it names.
struct Reference
{
    qsizetype start = 0;
    qsizetype length = 0;
    QString path;
    bool hasMergeToken = false; // the value holds "<<…>>": no file of the message itself
};

/// A picture carried inside a copy, referred to by cid: from its HTML.
struct Picture
{
    QString path;
    QByteArray contentId; // without angle brackets
};

/// Every local picture reference, in order.
QList<Reference> localReferences(const QString& html, const QString& folder);

/// The local pictures of a message template that are not readable files, each once, in order
/// of first appearance. References that hold a merge token name no picture (see embed).
QStringList missing(const QString& html, const QString& folder);

/// An HTML copy with its local pictures referred to by cid:.
struct Embedded
{
    QString html;
    QList<Picture> pictures; // each file once
};

/// Rewrites every local picture reference to "cid:" + an id made unique by idSuffix (a random
/// part); the same file twice gets one picture. Made from the message file before any merge,
/// so only the sender's own HTML chooses files: a reference that holds a merge token is left
/// as it is, and what a member's value puts in a copy never becomes a picture.
Embedded embed(const QString& html, const QString& folder, const QByteArray& idSuffix);

} // namespace MessagePictures
} // namespace corvane
