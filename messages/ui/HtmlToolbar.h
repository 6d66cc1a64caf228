#pragma once

#include <QMap>
#include <QToolBar>

#include <vector>

class QMenu;
class QToolButton;

namespace corvane {

/// The HTML editor's toolbar: sixteen items (buttons, drop-down buttons, a check button and
/// separators) from one table of captions, keys, tooltips and entries. It only reports what
/// the user did, by key: the window decides what each key does. Every button and entry has a
/// picture (Icons::named: the desktop's icon theme, else the program's built-in copy). The face
/// of a drop-down button that has no command of its own opens its menu.
class HtmlToolbar : public QToolBar
{
    Q_OBJECT

public:
    enum class Kind { Button, DropDown, Check, Separator };
    struct Entry
    {
        const char* caption;
        const char* key;
        const char* iconName; // the freedesktop icon name
    };
    struct Item
    {
        const char* caption;
        const char* key;
        const char* tooltip;
        Kind kind;
        const char* iconName; // the freedesktop icon name
        std::vector<Entry> entries;
    };

    /// The sixteen items, left to right.
    static const std::vector<Item>& items();

    explicit HtmlToolbar(QWidget* parent = nullptr);

    /// The action of the button (or drop-down button's face) with that key, or nullptr.
    QAction* button(const QString& key) const { return m_buttons.value(key); }
    /// The drop-down entry with that key, or nullptr.
    QAction* entry(const QString& key) const { return m_entries.value(key); }
    /// The drop-down menu of a drop-down button, or nullptr.
    QMenu* dropDown(const QString& key) const { return m_menus.value(key); }
    /// The tool button showing a button's action, or nullptr.
    QToolButton* toolButton(const QString& key) const;

signals:
    /// The face of a button was pressed (also the face of a drop-down button).
    void buttonPressed(const QString& key);
    /// A drop-down entry was chosen.
    void entryChosen(const QString& key);
    /// A drop-down is about to open.
    void dropDownOpened(const QString& key);

private:
    QMap<QString, QAction*> m_buttons;
    QMap<QString, QAction*> m_entries;
    QMap<QString, QMenu*> m_menus;
};

} // namespace corvane
