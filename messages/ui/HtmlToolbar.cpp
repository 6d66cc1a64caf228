/*
 * Turns one static table into a toolbar whose clicks leave as signals carrying a string key. The
 * constructor walks the table once, makes an action per item that is not a separator and, for a
 * drop-down, a menu with an action per entry, and files them by key in three maps. Lookups such as
 * toolButton() read those maps, so what shows and what can be found both follow from the table.
 * Nothing here acts on the document; a receiver has to handle the keys.
 */
#include "messages/ui/HtmlToolbar.h"

#include "shell/ui/Icons.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QToolButton>

namespace corvane {

const std::vector<HtmlToolbar::Item>& HtmlToolbar::items()
{
    using K = Kind;
    // Button keys and entry keys are separate sets: "table", "delete" and "select" occur in both,
    // so buttonPressed("delete") means the table button and entryChosen("delete") the Edit entry.
    // Within each set a key must be unique, across all menus too, because a second insert into the
    // map would replace the first action. The template entries carry the keys of
    // StarterTemplates::all() after "template-", so the two lists have to change together.
    static const std::vector<Item> list{
        {"New", "new", "Create new HTML template", K::Button, "document-new", {}},
        {"Open", "open", "Open HTML template", K::Button, "document-open", {}},
        {"Save", "save", "Save document", K::Button, "document-save", {}},
        {"Template",
         "template",
         "New from template…",
         K::DropDown,
         "document-new",
         {{"Newsletter", "template-newsletter", "text-html"},
          {"Announcement", "template-announcement", "text-html"},
          {"Plain letter", "template-letter", "text-html"},
          {"Event invitation", "template-invitation", "text-html"}}},
        {"", "", "", K::Separator, "", {}},
        {"Edit",
         "edit",
         "",
         K::DropDown,
         "document-edit",
         {{"Undo", "undo", "edit-undo"},
          {"Redo", "redo", "edit-redo"},
          {"Cut", "cut", "edit-cut"},
          {"Copy", "copy", "edit-copy"},
          {"Paste", "paste", "edit-paste"},
          {"Delete", "delete", "edit-delete"},
          {"Find", "find", "edit-find"},
          {"Replace", "replace", "edit-find-replace"},
          {"Select All", "select", "edit-select-all"}}},
        {"", "", "", K::Separator, "", {}},
        {"Insert",
         "table",
         "Insert Table",
         K::DropDown,
         "insert-table",
         {{"Table", "table", "insert-table"},
          {"Column to the Left", "colleft", "edit-table-insert-column-left"},
          {"Column to the Right", "colright", "edit-table-insert-column-right"},
          {"Row Above", "rowabove", "edit-table-insert-row-above"},
          {"Row Below", "rowbelow", "edit-table-insert-row-below"}}},
        {"Delete",
         "delete",
         "Delete Table",
         K::DropDown,
         "edit-table-delete-row",
         {{"Delete Table", "delTable", "edit-delete"},
          {"Delete Column", "delCol", "edit-table-delete-column"},
          {"Delete Row", "delRow", "edit-table-delete-row"}}},
        {"Select",
         "select",
         "Select Table",
         K::DropDown,
         "edit-select",
         {{"Select Table", "selTable", "edit-select-all"},
          {"Select Row", "selRow", "edit-select"},
          {"Select Cell", "selCell", "edit-select"}}},
        {"Grid Lines", "grid", "Turn grid on or off.", K::Check, "view-grid", {}},
        {"Property", "property", "Table Property", K::Button, "document-properties", {}},
        {"", "", "", K::Separator, "", {}},
        {"Image",
         "picture",
         "Insert Picture",
         K::DropDown,
         "insert-image",
         {{"At current position", "atCurPos", "insert-image"},
          {"At fixed object", "atfixedObj", "insert-image"}}},
        {"Link", "link", "Insert Hyperlink", K::Button, "insert-link", {}},
        {"", "", "", K::Separator, "", {}},
        {"Format",
         "format",
         "Text Formats",
         K::DropDown,
         "format-text-color",
         {{"Text Colour", "txtcolour", "format-text-color"},
          {"Background Colour", "bgcolour", "format-fill-color"}}},
    };
    return list;
}

HtmlToolbar::HtmlToolbar(QWidget* parent)
    : QToolBar(parent)
{
    setObjectName(QStringLiteral("Toolbar1"));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setMovable(false);
    for (const Item& item : items()) {
        // Separators leave here, so their rows need no key and never reach the maps.
        if (item.kind == Kind::Separator) {
            addSeparator();
            continue;
        }
        const QString key = QString::fromLatin1(item.key);
        QAction* action = addAction(Icons::named(QString::fromLatin1(item.iconName)),
                                    QString::fromUtf8(item.caption));
        // Captions and tooltips are read as UTF-8, because a text such as "New from template…"
        // holds a character outside ASCII.
        action->setToolTip(QString::fromUtf8(item.tooltip));
        action->setProperty("key", key);
        action->setCheckable(item.kind == Kind::Check);
        m_buttons.insert(key, action);
        // The key is captured by value, as the local ends with the loop pass. The signal carries
        // no state: for a Check item, button(key)->isChecked() gives it, already switched.
        connect(action, &QAction::triggered, this, [this, key] { emit buttonPressed(key); });
        if (item.kind != Kind::DropDown)
            continue;
        // QAction::setMenu() does not take ownership, so the toolbar as parent deletes the menu.
        auto* menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("mnuToolbar_") + key);
        for (const Entry& entry : item.entries) {
            const QString entryKey = QString::fromLatin1(entry.key);
            QAction* choice = menu->addAction(Icons::named(QString::fromLatin1(entry.iconName)),
                                              QString::fromUtf8(entry.caption));
            choice->setProperty("key", entryKey);
            m_entries.insert(entryKey, choice);
            connect(choice, &QAction::triggered, this,
                    [this, entryKey] { emit entryChosen(entryKey); });
        }
        // aboutToShow comes before the menu appears, in time to refresh its entries. With
        // InstantPopup a press on the button does not trigger its own action, so this signal, not
        // buttonPressed, reports the press.
        connect(menu, &QMenu::aboutToShow, this, [this, key] { emit dropDownOpened(key); });
        m_menus.insert(key, menu);
        action->setMenu(menu);
        // The whole button opens the menu: its face has no command of its own.
        if (QToolButton* tool = toolButton(key))
            tool->setPopupMode(QToolButton::InstantPopup);
    }
}

QToolButton* HtmlToolbar::toolButton(const QString& key) const
{
    // An unknown key gives nullptr here and is passed on; otherwise the widget is the one QToolBar
    // made when the action was added.
    QAction* action = button(key);
    return action ? qobject_cast<QToolButton*>(widgetForAction(action)) : nullptr;
}

} // namespace corvane
