// The Message Manager menu's editors and delete window (the broadcast manager's menu runs the
// same commands), and the main window's Edit menu, whose items act on the HTML editor.
#include "messages/ui/MessageMenuCommands.h"

#include "messages/ui/EditCommands.h"
#include "messages/ui/frmHtmlMsg.h"
#include "messages/ui/frmOpDelMsg.h"
#include "messages/ui/frmTextMsg.h"
#include "shell/ui/MenuRegistry.h"
#include "shell/ui/mdiList.h"

#include <utility>

namespace corvane {

void registerMessageMenus(MenuRegistry& menus)
{
    // The main window keeps one editor of each kind.
    menus.add(QStringLiteral("mnuText"), [](mdiList& main) { main.showSingle<frmTextMsg>(); });
    menus.add(QStringLiteral("mnuHTML"), [](mdiList& main) { main.showSingle<frmHtmlMsg>(); });
    // A new delete window each time: an open one is closed first.
    menus.add(QStringLiteral("mnuOpen2"), [](mdiList& main) {
        if (frmOpDelMsg* open = main.owned<frmOpDelMsg>())
            open->close();
        main.showOwned(new frmOpDelMsg);
    });

    // The Edit menu's open handler: captions and enabled states from the HTML editor.
    menus.add(QStringLiteral("mnuEdit"), [](mdiList& main) {
        const frmHtmlMsg* editor = main.owned<frmHtmlMsg>();
        EditCommands::refresh(
            {main.action(QStringLiteral("mnuUndo")), main.action(QStringLiteral("mnuRedo")),
             main.action(QStringLiteral("mnuCut")), main.action(QStringLiteral("mnuCopy")),
             main.action(QStringLiteral("mnuPaste"))},
            editor ? editor->txMSG : nullptr);
    });
    // Whichever window invoked them, the items act on the HTML editor's document; with no
    // HTML editor open they do nothing.
    const std::pair<const char*, const char*> items[] = {
        {"mnuUndo", "undo"}, {"mnuRedo", "redo"},       {"mnuCut", "cut"},
        {"mnuCopy", "copy"}, {"mnuPaste", "paste"},     {"mnuDel", "delete"},
        {"mnuFind", "find"}, {"mnuReplace", "replace"}, {"mnuSelect", "select"}};
    for (const auto& [item, key] : items) {
        const QString command = QString::fromLatin1(key);
        menus.add(QString::fromLatin1(item), [command](mdiList& main) {
            if (frmHtmlMsg* editor = main.owned<frmHtmlMsg>())
                EditCommands::run(*editor->txMSG, command);
        });
    }
}

} // namespace corvane
