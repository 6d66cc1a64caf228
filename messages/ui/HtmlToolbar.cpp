#include "messages/ui/HtmlToolbar.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace corvane {
namespace {

// A picture for an item the icon theme does not know: the caption's first letters on a
// rounded tile, so the toolbar never shows a blank button.
QIcon builtInIcon(const QString& caption)
{
    QPixmap picture(24, 24);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0x05, 0x39, 0x8F));
    painter.setBrush(QColor(0xE8, 0xF0, 0xFF));
    painter.drawRoundedRect(QRectF(1, 1, 22, 22), 4, 4);
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, caption.left(2));
    return QIcon(picture);
}

QIcon iconFor(const HtmlToolbar::Item& item)
{
    const QString caption = QString::fromUtf8(item.caption);
    return QIcon::fromTheme(QString::fromLatin1(item.iconName), builtInIcon(caption));
}

} // namespace

const std::vector<HtmlToolbar::Item>& HtmlToolbar::items()
{
    using K = Kind;
    static const std::vector<Item> list{
        {"New", "new", "Create new HTML template", K::Button, "document-new", {}},
        {"Open", "open", "Open HTML template", K::Button, "document-open", {}},
        {"Save", "save", "Save document", K::Button, "document-save", {}},
        {"", "", "", K::Separator, "", {}},
        {"Edit",
         "edit",
         "",
         K::DropDown,
         "accessories-text-editor",
         {{"Undo", "undo"},
          {"Redo", "redo"},
          {"Cut", "cut"},
          {"Copy", "copy"},
          {"Paste", "paste"},
          {"Delete", "delete"},
          {"Find", "find"},
          {"Replace", "replace"},
          {"Select All", "select"}}},
        {"", "", "", K::Separator, "", {}},
        {"Insert",
         "table",
         "Insert Table",
         K::DropDown,
         "insert-table",
         {{"Table", "table"},
          {"Column to the Left", "colleft"},
          {"Column to the Right", "colright"},
          {"Row Above", "rowabove"},
          {"Row Below", "rowbelow"}}},
        {"Delete",
         "delete",
         "Delete Table",
         K::DropDown,
         "edit-table-delete-row",
         {{"Delete Table", "delTable"}, {"Delete Column", "delCol"}, {"Delete Row", "delRow"}}},
        {"Select",
         "select",
         "Select Table",
         K::DropDown,
         "edit-select-all",
         {{"Select Table", "selTable"}, {"Select Row", "selRow"}, {"Select Cell", "selCell"}}},
        {"Grid Lines", "grid", "Turn grid on or off.", K::Check, "view-grid", {}},
        {"Property", "property", "Table Property", K::Button, "document-properties", {}},
        {"", "", "", K::Separator, "", {}},
        {"Image",
         "picture",
         "Insert Picture",
         K::DropDown,
         "insert-image",
         {{"At current position", "atCurPos"}, {"At fixed object", "atfixedObj"}}},
        {"Link", "link", "Insert Hyperlink", K::Button, "insert-link", {}},
        {"", "", "", K::Separator, "", {}},
        {"Format",
         "format",
         "Text Formats",
         K::DropDown,
         "format-text-color",
         {{"Text Colour", "txtcolour"}, {"Background Colour", "bgcolour"}}},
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
        if (item.kind == Kind::Separator) {
            addSeparator();
            continue;
        }
        const QString key = QString::fromLatin1(item.key);
        QAction* action = addAction(iconFor(item), QString::fromUtf8(item.caption));
        action->setToolTip(QString::fromUtf8(item.tooltip));
        action->setProperty("key", key);
        action->setCheckable(item.kind == Kind::Check);
        m_buttons.insert(key, action);
        connect(action, &QAction::triggered, this, [this, key] { emit buttonPressed(key); });
        if (item.kind != Kind::DropDown)
            continue;
        auto* menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("mnuToolbar_") + key);
        for (const Entry& entry : item.entries) {
            const QString entryKey = QString::fromLatin1(entry.key);
            QAction* choice = menu->addAction(QString::fromUtf8(entry.caption));
            choice->setProperty("key", entryKey);
            m_entries.insert(entryKey, choice);
            connect(choice, &QAction::triggered, this,
                    [this, entryKey] { emit entryChosen(entryKey); });
        }
        connect(menu, &QMenu::aboutToShow, this, [this, key] { emit dropDownOpened(key); });
        m_menus.insert(key, menu);
        action->setMenu(menu);
        if (QToolButton* tool = toolButton(key))
            tool->setPopupMode(QToolButton::MenuButtonPopup);
    }
}

QToolButton* HtmlToolbar::toolButton(const QString& key) const
{
    QAction* action = button(key);
    return action ? qobject_cast<QToolButton*>(widgetForAction(action)) : nullptr;
}

} // namespace corvane
