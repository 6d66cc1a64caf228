#include "shell/ui/Icons.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QWidget>

// The built-in icons live with the windows library; a static library's resources register
// only when something refers to them.
static void initFallbackIcons()
{
    // Qt requires this macro to be used outside any namespace, which is why the function stands
    // before corvane::Icons. builtIn and builtInNames call it before they touch the resource
    // folder.
    Q_INIT_RESOURCE(fallback_icons);
}

namespace corvane::Icons {
namespace {

// The leading colon means Qt's resource system, not the disk; the closing slash lets builtIn
// append the icon name directly.
const QString BuiltInFolder = QStringLiteral(":/icons/fallback/");

// Commands and their pictures. The names are freedesktop icon names, so a desktop theme that
// has them shows its own.
const QHash<QString, QString>& commandIcons()
{
    static const QHash<QString, QString> table{
        // Broadcast Manager
        {QStringLiteral("mnuBroadcast"), QStringLiteral("mail-send")},
        {QStringLiteral("mnuCreateGrp"), QStringLiteral("folder-new")},
        {QStringLiteral("mnuEditGrp"), QStringLiteral("document-edit")},
        {QStringLiteral("mnuCreateAcc"), QStringLiteral("contact-new")},
        {QStringLiteral("mnuEditAcc"), QStringLiteral("document-properties")},
        // Message Manager
        {QStringLiteral("mnuText"), QStringLiteral("text-x-generic")},
        {QStringLiteral("mnuHTML"), QStringLiteral("text-html")},
        {QStringLiteral("mnuOpen2"), QStringLiteral("edit-delete")},
        // List Manager
        {QStringLiteral("mnuOpen"), QStringLiteral("document-open")},
        {QStringLiteral("mnuCreate"), QStringLiteral("document-new")},
        {QStringLiteral("mnuDelete"), QStringLiteral("edit-delete")},
        {QStringLiteral("mnuExport"), QStringLiteral("document-export")},
        {QStringLiteral("mnuImport"), QStringLiteral("document-import")},
        {QStringLiteral("mnuSearch"), QStringLiteral("edit-find")},
        {QStringLiteral("mnuMerge"), QStringLiteral("merge")},
        {QStringLiteral("mnuSuppress"), QStringLiteral("list-remove-user")},
        // Help
        {QStringLiteral("mnuProgHlp"), QStringLiteral("help-contents")},
        {QStringLiteral("mnuFirstSteps"), QStringLiteral("checkmark")},
        {QStringLiteral("mnuLicense"), QStringLiteral("text-x-generic")},
        {QStringLiteral("mnuOnSupport"), QStringLiteral("help-contextual")},
        {QStringLiteral("mnuAbout"), QStringLiteral("help-about")},
        // The sort and edit pop-ups
        {QStringLiteral("mnuName"), QStringLiteral("view-sort-ascending")},
        {QStringLiteral("mnuDomain"), QStringLiteral("view-sort-ascending")},
        {QStringLiteral("mnuUndo"), QStringLiteral("edit-undo")},
        {QStringLiteral("mnuRedo"), QStringLiteral("edit-redo")},
        {QStringLiteral("mnuCut"), QStringLiteral("edit-cut")},
        {QStringLiteral("mnuCopy"), QStringLiteral("edit-copy")},
        {QStringLiteral("mnuPaste"), QStringLiteral("edit-paste")},
        {QStringLiteral("mnuDel"), QStringLiteral("edit-delete")},
        {QStringLiteral("mnuFind"), QStringLiteral("edit-find")},
        {QStringLiteral("mnuReplace"), QStringLiteral("edit-find-replace")},
        {QStringLiteral("mnuSelect"), QStringLiteral("edit-select-all")},
        // The buttons of the message editors' panel
        {QStringLiteral("cmdNew"), QStringLiteral("document-new")},
        {QStringLiteral("cmdTemplates"), QStringLiteral("document-new")},
        {QStringLiteral("cmdInsert"), QStringLiteral("insert-text")},
        {QStringLiteral("cmdInsertTxt"), QStringLiteral("document-import")},
        {QStringLiteral("cmdPreview"), QStringLiteral("text-html")},
        {QStringLiteral("cmdLoad"), QStringLiteral("document-open")},
        {QStringLiteral("cmdSave"), QStringLiteral("document-save")},
        {QStringLiteral("cmdPreviewList"), QStringLiteral("view-preview")},
        {QStringLiteral("cmdSpell"), QStringLiteral("tools-check-spelling")},
        {QStringLiteral("cmdSaveTemp"), QStringLiteral("document-save-as")},
        {QStringLiteral("cmdPreviewReceived"), QStringLiteral("mail-message-new")},
        // The program and its windows
        {QStringLiteral("mnuQuit"), QStringLiteral("application-exit")},
        {QStringLiteral("mnuTile"), QStringLiteral("view-grid")},
        {QStringLiteral("mnuCascade"), QStringLiteral("window-duplicate")},
        {QStringLiteral("mnuCloseAll"), QStringLiteral("window-close")},
    };
    return table;
}

} // namespace

QIcon builtIn(const QString& iconName)
{
    initFallbackIcons();
    // "mail-send" becomes ":/icons/fallback/mail-send.svg". The test for the file makes a missing
    // picture a null icon, which callers can recognise.
    const QString file = BuiltInFolder + iconName + QStringLiteral(".svg");
    return QFile::exists(file) ? QIcon(file) : QIcon();
}

QStringList builtInNames()
{
    initFallbackIcons();
    QStringList names;
    // The name filter ensures that each entry ends in ".svg", the four characters cut off here:
    // "mail-send.svg" gives "mail-send", the form builtIn takes.
    for (const QString& file : QDir(BuiltInFolder).entryList({QStringLiteral("*.svg")}))
        names << file.chopped(4);
    return names;
}

QIcon named(const QString& iconName)
{
    // nameFor returns "" for a command that is not in the table; this ends the search before the
    // theme is asked.
    if (iconName.isEmpty())
        return {};
    // Asked first because a theme may lack the name; only then does the built-in picture take
    // over.
    if (QIcon::hasThemeIcon(iconName))
        return QIcon::fromTheme(iconName);
    return builtIn(iconName);
}

QString nameFor(const QString& actionName)
{
    return commandIcons().value(actionName);
}

QIcon forAction(const QString& actionName)
{
    return named(nameFor(actionName));
}

void decorate(QWidget* root)
{
    // Searches all levels below root, but by ownership: an action that a widget merely shows while
    // its parent lies outside root is not found.
    for (QAction* action : root->findChildren<QAction*>()) {
        // An icon the action already has wins, so running decorate again after adding actions
        // changes only those still without one.
        if (!action->icon().isNull())
            continue;
        const QIcon icon = forAction(action->objectName());
        if (!icon.isNull())
            action->setIcon(icon);
    }
}

} // namespace corvane::Icons
