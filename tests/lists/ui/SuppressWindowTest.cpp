// The suppression list window driven through its controls, offscreen.
#include "datastore/SuppressionList.h"
#include "lists/ui/frmSuppress.h"
#include "shell/ui/WindowToolbox.h"
#include "support/ScratchFiles.h"
#include "support/ui/ScriptedDialogs.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::ScriptedDialogs;
using Answer = corvane::Dialogs::Answer;

namespace {

// Gives each row as "address/reason", in the order the window shows it, because it reads the
// grid's own model and not the stored list.
QStringList shownAddresses(const frmSuppress& window)
{
    QStringList addresses;
    const QAbstractItemModel* model = window.grdSuppress->model();
    for (int row = 0; row < model->rowCount(); ++row)
        addresses << model->index(row, 0).data().toString() + '/' +
                         model->index(row, 1).data().toString();
    return addresses;
}

// Select adds to the selection and doesn't clear it first, so rows picked by earlier calls can
// stay selected. The Rows flag extends the single index to the whole row.
void selectRow(frmSuppress& window, int row)
{
    window.grdSuppress->selectionModel()->select(window.grdSuppress->model()->index(row, 0),
                                                 QItemSelectionModel::Select |
                                                     QItemSelectionModel::Rows);
}

} // namespace

TEST(frmSuppressWindow, AddsWithAReasonAndRemovesAfterAsking)
{
    auto* window = new frmSuppress;
    WindowToolbox::showWindow(window);
    window->txtAddress->setText(QStringLiteral("ann@example.com"));
    window->cboReason->setCurrentText(QStringLiteral("Complaint"));
    window->cmdAdd->click();
    // An address that was added leaves the field empty; a refused one stays, as the checks below
    // show.
    EXPECT_TRUE(window->txtAddress->text().isEmpty());
    EXPECT_EQ(shownAddresses(*window), QStringList({"ann@example.com/Complaint"}));
    EXPECT_EQ(window->lblCount->text(), "1 suppressed address");

    // The same address again, and one that is not an address, add nothing.
    window->txtAddress->setText(QStringLiteral("ANN@example.com"));
    window->cmdAdd->click();
    EXPECT_EQ(ScriptedDialogs::get().lastText(), "ANN@example.com is already suppressed.");
    window->txtAddress->setText(QStringLiteral("not an address"));
    window->cmdAdd->click();
    EXPECT_EQ(ScriptedDialogs::get().lastText(), "This is not an e-mail address.");
    EXPECT_EQ(ScriptedDialogs::get().shown().last().icon, Dialogs::Icon::Warning);
    EXPECT_EQ(window->txtAddress->text(), "not an address"); // kept to be corrected
    EXPECT_EQ(SuppressionList::count(), 1);

    // Changes made elsewhere show at once.
    SuppressionList::add({QStringLiteral("bob@example.com")}, SuppressionReason::HardBounce);
    EXPECT_EQ(shownAddresses(*window),
              QStringList({"ann@example.com/Complaint", "bob@example.com/Hard bounce"}));

    selectRow(*window, 1);
    // The answer is set before the click, which runs the question to its end. No keeps both
    // addresses.
    ScriptedDialogs::get().answer(Answer::No);
    window->cmdRemove->click();
    EXPECT_EQ(ScriptedDialogs::get().lastText(), "Send to bob@example.com again?");
    EXPECT_EQ(SuppressionList::count(), 2);
    // Selected again, so that the second attempt doesn't depend on whether the refusal kept the
    // selection.
    selectRow(*window, 1);
    ScriptedDialogs::get().answer(Answer::Yes);
    window->cmdRemove->click();
    EXPECT_EQ(shownAddresses(*window), QStringList({"ann@example.com/Complaint"}));
    window->close();
}

TEST(frmSuppressWindow, ExportsAndImportsThroughTheFileDialogs)
{
    SuppressionList::add({QStringLiteral("ann@example.com"), QStringLiteral("bob@example.com")},
                         SuppressionReason::Unsubscribed);
    auto* window = new frmSuppress;
    WindowToolbox::showWindow(window);
    const QString path = corvane::test::scratchPath("suppressed.txt");
    // The same path serves for writing and reading, so the import below is fed the window's own
    // export.
    ScriptedDialogs::get().choosePath(path);
    window->cmdExport->click();
    EXPECT_EQ(ScriptedDialogs::get().lastText(),
              QStringLiteral("2 addresses were written to %1.").arg(path));

    // One of the two exported addresses is taken out, so the import meets one known and one new
    // address. It reports only the new one, and the grid is back at 2 rows.
    SuppressionList::remove({QStringLiteral("ann@example.com")});
    ScriptedDialogs::get().choosePath(path);
    window->cmdImport->click();
    EXPECT_EQ(ScriptedDialogs::get().lastText(), "1 new address was suppressed.");
    EXPECT_EQ(window->grdSuppress->model()->rowCount(), 2);

    // A cancelled dialog does nothing.
    const int shown = ScriptedDialogs::get().shown().size();
    window->cmdImport->click();
    EXPECT_EQ(ScriptedDialogs::get().shown().size(), shown);
    window->close();
}
