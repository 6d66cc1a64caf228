// The "list + description" picker the list, group and account windows share.
#include "shell/ui/ListPicker.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <gtest/gtest.h>

using corvane::ListPicker;

namespace {

const QList<ListPicker::Item> Items{{"One", "first list"}, {"Two", "second list"}};

QStringList names(const QListWidget* list)
{
    QStringList result;
    for (int row = 0; row < list->count(); ++row)
        result << list->item(row)->text();
    return result;
}

} // namespace

TEST(ListPicker, FillsQuietlyShowsTheFirstDescriptionAndTellsTheChoice)
{
    // The last argument becomes the list widget's object name, so each window can keep its own;
    // the description is found as txtDesc.
    ListPicker picker(ListPicker::Arrangement::Stacked, nullptr, "lstList");
    EXPECT_EQ(picker.findChild<QListWidget*>("lstList"), picker.list);
    EXPECT_EQ(picker.findChild<QPlainTextEdit*>("txtDesc"), picker.description);

    // Attached before filling, so a signal sent during setItems would be counted.
    QSignalSpy rowChanges(picker.list, &QListWidget::currentRowChanged);
    picker.description->setPlainText("left over");
    picker.setItems(Items);
    EXPECT_EQ(rowChanges.count(), 0);
    EXPECT_EQ(names(picker.list), QStringList({"One", "Two"}));
    EXPECT_EQ(picker.description->toPlainText(), "first list");
    // Showing the first description is not a choice: no row is selected until the user or the code
    // picks one.
    EXPECT_EQ(picker.selectedRow(), -1);
    EXPECT_EQ(picker.selectedName(), "");

    picker.list->setCurrentRow(1);
    EXPECT_EQ(picker.selectedRow(), 1);
    EXPECT_EQ(picker.selectedName(), "Two");
    EXPECT_TRUE(picker.showDescription(1));
    EXPECT_EQ(picker.description->toPlainText(), "second list");
    // With two items, 2 is one past the end. A row out of range returns false and leaves the shown
    // text alone.
    EXPECT_FALSE(picker.showDescription(2));
    EXPECT_FALSE(picker.showDescription(-1));
    EXPECT_EQ(picker.description->toPlainText(), "second list");
    // The current item no longer selected is no choice.
    picker.list->currentItem()->setSelected(false);
    // The row is still current here, so the name must depend on the selection, not on the current
    // row.
    EXPECT_EQ(picker.selectedName(), "");

    // Filled again without the first description: nothing chosen, nothing described.
    picker.setItems(Items.mid(1), false);
    EXPECT_EQ(names(picker.list), QStringList({"Two"}));
    // The old "second list" text must be cleared, although the one remaining item has that same
    // description.
    EXPECT_EQ(picker.description->toPlainText(), "");
    EXPECT_EQ(picker.selectedRow(), -1);
    EXPECT_EQ(picker.items().size(), 1);
}

TEST(ListPicker, ItemsOfSummariesKeepTheirOrder)
{
    // Any type with a name and a description will do; the extra field is ignored.
    struct Summary
    {
        QString name;
        QString description;
        int other = 0;
    };
    const QList<ListPicker::Item> items =
        ListPicker::itemsOf(QList<Summary>{{"b", "B", 1}, {"a", "A", 2}});
    ASSERT_EQ(items.size(), 2);
    // "b" stays ahead of "a", so the items are not sorted.
    EXPECT_EQ(items[0].name, "b");
    EXPECT_EQ(items[0].description, "B");
    EXPECT_EQ(items[1].name, "a");
}
