#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QBoxLayout;
class QLabel;
class QListWidget;
class QPlainTextEdit;

namespace corvane {

/// The "list + description" picker of the windows that choose a list, a group or an account:
/// a list of names and, under it or beside it, the description of the name chosen. Its two
/// controls carry the objectNames the windows have always given them (the list's is chosen by
/// the window, "lstName" by default; the description is "txtDesc"), so a window keeps them as
/// its own members. Which signal of the list means "chosen" stays the window's choice; the
/// picker shows what it is told to.
class ListPicker : public QWidget
{
    Q_OBJECT

public:
    /// One name of the list with its description.
    struct Item
    {
        QString name;
        QString description;
    };

    /// Where the description stands.
    enum class Arrangement {
        Stacked,    ///< under the list
        SideBySide, ///< in a column right of the list
    };

    explicit ListPicker(Arrangement arrangement, QWidget* parent = nullptr,
                        const QString& listName = QStringLiteral("lstName"));

    /// The items of summaries that have a name and a description (lists, groups, accounts).
    template <class Summary> static QList<Item> itemsOf(const QList<Summary>& summaries)
    {
        QList<Item> items;
        items.reserve(summaries.size());
        for (const Summary& summary : summaries)
            items.append({summary.name, summary.description});
        return items;
    }

    /// A caption above the list; none when empty (the default).
    void setListCaption(const QString& caption);
    /// A caption above the description ("Description"); none when empty (the default).
    void setDescriptionCaption(const QString& caption);
    /// How the free height (stacked) or width (side by side) is shared between the list and
    /// the description's part.
    void setStretch(int list, int description);
    /// The part holding the description (and its caption), for controls the window shows
    /// with it: inserted above it or added under it.
    QBoxLayout* descriptionPart() const { return m_details; }

    /// Fills the list with the names in order, nothing chosen and without a signal of the
    /// list; the description shows the first item's (with firstDescription), else none.
    void setItems(const QList<Item>& items, bool firstDescription = true);
    /// The names and descriptions setItems was given.
    const QList<Item>& items() const { return m_items; }
    /// Shows the description of the item at row; false (nothing changes) outside the items.
    bool showDescription(int row);
    /// The row of the current item when it is selected, else -1.
    int selectedRow() const;
    /// The name of the current item when it is selected, else "".
    QString selectedName() const;

    QListWidget* list = nullptr;
    QPlainTextEdit* description = nullptr;

private:
    QLabel* m_listCaption = nullptr;
    QLabel* m_descriptionCaption = nullptr;
    QBoxLayout* m_layout = nullptr;
    QBoxLayout* m_details = nullptr;
    QList<Item> m_items;
};

} // namespace corvane
