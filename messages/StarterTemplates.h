#pragma once

#include <QList>
#include <QString>

namespace corvane {

/// The HTML messages a new message can start from, built into the program: a newsletter with
/// a header picture and sections, an announcement with one call to action, a plain letter and
/// an event invitation with date and place. Each is written for mail programs (tables for the
/// layout, inline styles, a container of at most 640 px, class "mail-container") and holds
/// the merge fields for the name, the unsubscribe link and the sender's postal address.
namespace StarterTemplates {

struct Template
{
    QString key;     // "newsletter"
    QString caption; // "Newsletter"
};

/// The templates, in the order they are offered.
const QList<Template>& all();

/// The template's HTML as built into the program, its pictures named by file name only.
/// Throws Error when there is no template of that key.
QString builtInHtml(const QString& key);

/// The template's HTML ready to be edited and sent: its pictures copied into pictureFolder
/// (created when missing; a file already there is kept) and named there by absolute path, so
/// that each copy carries them. Throws Error when a picture cannot be written.
QString html(const QString& key, const QString& pictureFolder);

/// Where html() puts pictures by default: "pictures" in the application folder.
QString pictureFolder();

} // namespace StarterTemplates
} // namespace corvane
