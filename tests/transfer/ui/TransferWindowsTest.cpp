// The import, CSV wizard and export windows driven through their controls, offscreen.
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"
#include "lists/ListCatalog.h"
#include "lists/MemberService.h"
#include "lists/ui/frmCreate.h"
#include "shell/ui/WindowToolbox.h"
#include "shell/ui/mdiList.h"
#include "support/TestHome.h"
#include "support/ui/ScriptedDialogs.h"
#include "transfer/ui/TransferMenuCommands.h"
#include "transfer/ui/frmExport.h"
#include "transfer/ui/frmImport.h"
#include "transfer/ui/frmImportWiz.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::ScriptedDialogs;
using corvane::test::TestHome;

namespace {

// Gives a path in the scratch folder and writes the file only if bytes were passed. The default is
// a null array, which differs from an empty one: without bytes no file is created, as the export
// tests need for their targets. The inner block closes the file, so its contents are on disk
// before the path is used.
QString scratchFile(const QString& name, const QByteArray& bytes = QByteArray())
{
    const QString path = TestHome::scratchFolder() + '/' + name;
    if (!bytes.isNull()) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    return path;
}

// A file that cannot be opened gives an empty array, so a missing export shows up as a failed
// comparison in the test.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opens the database, then creates the list with the description "about <name>", which the window
// tests look for, and adds members that have an address and no other fields. An empty address list
// leaves an empty list.
void listWith(const QString& name, const QStringList& addresses)
{
    Connections_DB::OpenDatabase();
    ListCatalog::create(name, QStringLiteral("about ") + name);
    for (const QString& address : addresses)
        MemberService::addMember(name, {address});
}

// Ordering by rowid gives the members in the order they were added, so tests can check that
// imported rows come after the old ones.
QStringList addresses(const QString& list)
{
    Statement rows = Connections_DB::gConnection().prepare(
        "SELECT EmailAdd FROM Emails WHERE List_ID=? ORDER BY rowid");
    rows.bindText(1, list);
    QStringList result;
    while (rows.step())
        result << rows.text(0);
    return result;
}

// Picks the entry whose whole text matches; "Text File" therefore does not pick "Text File with
// '@'". The ASSERT ends only this helper when nothing is found, and the calling test runs on.
void selectItem(QListWidget* list, const QString& text)
{
    const auto found = list->findItems(text, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << text.toStdString();
    list->setCurrentItem(found.first());
}

// Chooses as a user would. QComboBox emits activated only for a user's action, not for
// setCurrentIndex, so the helper emits it itself; without that, slots connected to activated would
// not run.
void choose(QComboBox* combo, int index)
{
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// The import window does not hand out the wizard it opens, so this looks through the top-level
// windows for a visible one. Gives null if there is none.
frmImportWiz* openWizard()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* wizard = qobject_cast<frmImportWiz*>(widget); wizard && wizard->isVisible())
            return wizard;
    }
    return nullptr;
}

// Reads the titles of the first count columns. Each of these columns must have a header item,
// since its text is read directly.
QStringList headerTexts(QTableWidget* grid, int count)
{
    QStringList texts;
    for (int column = 0; column < count; ++column)
        texts << grid->horizontalHeaderItem(column)->text();
    return texts;
}

// ----------------------------------------------------------------------------------- import

TEST(frmImportWindow, ShowsTheListsAndTheSelectedListsCount)
{
    // The lists get different numbers of members, 1 and 2, so that the count label shows which
    // list it belongs to.
    listWith("first", {"a@b.co"});
    listWith("second", {"c@d.co", "e@f.co"});
    frmImport window;
    EXPECT_EQ(window.windowTitle(), "Import Data");
    ASSERT_EQ(window.lstList->count(), 2);
    EXPECT_EQ(window.lstList->item(0)->text(), "first");
    // Before any selection the description is already that of the first list, while the count is
    // still 0 although "first" has one member.
    EXPECT_EQ(window.txtDesc->toPlainText(), "about first");
    EXPECT_EQ(window.lblTotalEmail->text(), "Emails: 0");
    EXPECT_EQ(frmImport::formats(), QStringList({"CSV", "Text File", "Text File with '@'"}));
    EXPECT_FALSE(window.cmdOK->isEnabled());

    selectItem(window.lstList, "second");
    EXPECT_EQ(window.lblTotalEmail->text(), "Emails: 2");
    EXPECT_EQ(window.txtDesc->toPlainText(), "about second");
}

// The three clicks on the same button walk through its checks in order: first the list, then the
// format, and only with both chosen the file dialog.
TEST(frmImportWindow, SelectAsksForAListAndAFormatFirst)
{
    listWith("people", {});
    frmImport window;
    auto& dialogs = ScriptedDialogs::get();

    QTest::mouseClick(window.cmdLoad, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(), "Please select a list to import the email data into.");
    EXPECT_EQ(dialogs.lastTitle(), "Import Data");

    selectItem(window.lstList, "people");
    QTest::mouseClick(window.cmdLoad, Qt::LeftButton);
    EXPECT_EQ(dialogs.lastText(), "Please select a format from the list.");

    selectItem(window.lstFormat, "Text File");
    QTest::mouseClick(window.cmdLoad, Qt::LeftButton); // the file dialog is cancelled
    // Cancelling leaves no file name, and without a file OK stays disabled.
    EXPECT_TRUE(window.lblFN->text().isEmpty());
    EXPECT_FALSE(window.cmdOK->isEnabled());
}

TEST(frmImportWindow, TextImportAddsTheAddressesAndReportsSuccess)
{
    listWith("people", {"old@b.co"});
    const QString file = scratchFile("friends.txt", "Ann <ann@b.co>, bob@c.org\r\nnone\r\n");
    frmImport window;
    window.show();
    selectItem(window.lstList, "people");
    selectItem(window.lstFormat, "Text File with '@'");
    ScriptedDialogs::get().choosePath(file);
    QTest::mouseClick(window.cmdLoad, Qt::LeftButton);
    EXPECT_EQ(window.lblFN->text(), file);
    ASSERT_TRUE(window.cmdOK->isEnabled());

    QTest::mouseClick(window.cmdOK, Qt::LeftButton);

    EXPECT_EQ(addresses("people"), QStringList({"old@b.co", "ann@b.co", "bob@c.org"}));
    EXPECT_EQ(ScriptedDialogs::get().lastText(),
              "The Text File 'friends.txt' has been successfully imported into 'people'\n\n"
              "2 imported, 0 skipped");
    EXPECT_EQ(ScriptedDialogs::get().lastTitle(), "Success.");
    EXPECT_FALSE(window.cmdOK->isEnabled());
    EXPECT_FALSE(window.isVisible()); // done: it does not stay with the count of before
}

// A CSV file goes through the wizard; once it is imported the import window closes with it, and
// a wizard closed without importing leaves the import window ready to try again.
TEST(frmImportWindow, TheImportWindowGoesOnceTheWizardImported)
{
    listWith("people", {});
    const QString file = scratchFile("in.csv", "Email\r\nann@b.co\r\n");
    for (const bool import : {false, true}) {
        QPointer<frmImport> window = new frmImport;
        WindowToolbox::showWindow(window);
        selectItem(window->lstList, "people");
        selectItem(window->lstFormat, "CSV");
        ScriptedDialogs::get().choosePath(file);
        QTest::mouseClick(window->cmdLoad, Qt::LeftButton);
        QTest::mouseClick(window->cmdOK, Qt::LeftButton);
        QPointer<frmImportWiz> wizard = WindowToolbox::openWindow<frmImportWiz>();
        ASSERT_TRUE(wizard);
        QTest::mouseClick(import ? wizard->cmdOK : wizard->cmdClose, Qt::LeftButton);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(wizard);
        if (import) {
            EXPECT_EQ(addresses("people"), QStringList{"ann@b.co"});
            EXPECT_FALSE(window && window->isVisible());
        } else {
            ASSERT_TRUE(window);
            EXPECT_TRUE(window->isVisible());
            EXPECT_TRUE(window->cmdOK->isEnabled());
            window->close();
        }
    }
}

TEST(frmImportWindow, BadFileShowsTheErrorAndChangesNothing)
{
    listWith("people", {"old@b.co"});
    // The length is given because the array would otherwise end at the first zero byte: 6 letters
    // and digits plus 2 zeros make 8. The name ends in .txt, so only the contents can give the
    // file away.
    const QString file = scratchFile("photo.txt", QByteArray("GIF89a\0\0", 8));
    frmImport window;
    selectItem(window.lstList, "people");
    selectItem(window.lstFormat, "Text File");
    ScriptedDialogs::get().choosePath(file);
    QTest::mouseClick(window.cmdLoad, Qt::LeftButton);
    QTest::mouseClick(window.cmdOK, Qt::LeftButton);
    // The choice of the file went through; the refusal comes only with OK, and it names the file
    // without its folder.
    EXPECT_EQ(ScriptedDialogs::get().lastText(),
              "Error 321: The file 'photo.txt' is not a text file.");
    EXPECT_EQ(ScriptedDialogs::get().lastTitle(), "Corvane");
    EXPECT_EQ(addresses("people"), QStringList({"old@b.co"}));
}

TEST(frmImportWindow, NewListCreatesAListInImportModeAndListsIt)
{
    listWith("people", {});
    frmImport window;
    QTest::mouseClick(window.cmdNew, Qt::LeftButton);
    // Fetches the create window that the click has opened, so that the test can fill it in.
    frmCreate* create = WindowToolbox::openWindow<frmCreate>();
    ASSERT_NE(create, nullptr);
    // One create window per import window: New List again brings it back.
    QTest::mouseClick(window.cmdNew, Qt::LeftButton);
    EXPECT_EQ(WindowToolbox::openWindow<frmCreate>(), create);
    create->txtListName->setText("newcomers");
    QTest::mouseClick(create->cmdOK, Qt::LeftButton);
    // Lets pending events run before the import window's list is read.
    QApplication::processEvents();

    ASSERT_EQ(window.lstList->count(), 2);
    EXPECT_EQ(window.lstList->item(1)->text(), "newcomers");
    // The import window's create window opens no list editor.
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_NE(top->objectName(), "frmITGList");
}

// The file is chosen while "people" is selected and the list is created afterwards. The new list
// must take over the selection, the count and the target of the import, while the chosen file
// stays valid.
TEST(frmImportWindow, NewListAfterChoosingAFileSelectsTheNewListForOK)
{
    listWith("people", {});
    const QString file = scratchFile("friends.txt", "ann@b.co\r\n");
    frmImport window;
    selectItem(window.lstList, "people");
    selectItem(window.lstFormat, "Text File");
    ScriptedDialogs::get().choosePath(file);
    QTest::mouseClick(window.cmdLoad, Qt::LeftButton);
    ASSERT_TRUE(window.cmdOK->isEnabled());

    QTest::mouseClick(window.cmdNew, Qt::LeftButton);
    // The window New List opened.
    frmCreate* create = WindowToolbox::openWindow<frmCreate>();
    ASSERT_NE(create, nullptr);
    create->txtListName->setText("newcomers");
    QTest::mouseClick(create->cmdOK, Qt::LeftButton);
    QApplication::processEvents();

    ASSERT_TRUE(window.lstList->currentItem());
    // In a list widget the current item and the selected item are separate states, so both are
    // checked.
    EXPECT_TRUE(window.lstList->currentItem()->isSelected());
    EXPECT_EQ(window.lstList->currentItem()->text(), "newcomers");
    EXPECT_EQ(window.lblTotalEmail->text(), "Emails: 0");
    ASSERT_TRUE(window.cmdOK->isEnabled());
    QTest::mouseClick(window.cmdOK, Qt::LeftButton);
    // Had the window kept the list selected at the time of loading, this message and the new
    // member would belong to "people".
    EXPECT_EQ(ScriptedDialogs::get().lastText(),
              "The Text File 'friends.txt' has been successfully imported into 'newcomers'\n\n"
              "1 imported, 0 skipped");
    EXPECT_EQ(addresses("newcomers"), QStringList({"ann@b.co"}));
}

TEST(frmImportWindow, CsvFormatOpensTheWizard)
{
    listWith("people", {});
    const QString file = scratchFile("in.csv", "Email,First\r\na@b.co,A\r\n");
    frmImport window;
    selectItem(window.lstList, "people");
    selectItem(window.lstFormat, "CSV");
    ScriptedDialogs::get().choosePath(file);
    QTest::mouseClick(window.cmdLoad, Qt::LeftButton);
    // For CSV, OK imports nothing yet: it passes the file on to the wizard.
    QTest::mouseClick(window.cmdOK, Qt::LeftButton);

    // A QPointer turns null if the wizard is deleted, so it does not dangle after the close below.
    QPointer<frmImportWiz> wizard = openWizard();
    ASSERT_TRUE(wizard);
    EXPECT_EQ(wizard->windowTitle(), " List Import Wizard");
    // The import window is finished with this file once the wizard has it.
    EXPECT_FALSE(window.cmdOK->isEnabled());
    QTest::mouseClick(wizard->cmdClose, Qt::LeftButton);
    QApplication::processEvents();
    // Closing the wizard without its OK leaves the list empty.
    EXPECT_TRUE(addresses("people").isEmpty());
}

// ----------------------------------------------------------------------------------- wizard

TEST(frmImportWizWindow, PreviewsThirtyLinesAndNamesTheColumns)
{
    // The header's second name is left empty on purpose, to see what the column choices show for
    // it. With 40 data lines the file is longer than the preview.
    QByteArray text = "Last,,Email\r\n";
    for (int i = 1; i <= 40; ++i)
        text += QStringLiteral("L%1,F%1,m%1@b.co\r\n").arg(i).toUtf8();
    // No list is created for this test: the preview needs only the file.
    frmImportWiz wizard(scratchFile("in.csv", text), "in.csv", "people");

    EXPECT_EQ(wizard.size(), QSize(520, 394));
    ASSERT_EQ(wizard.itGrid1->columnCount(), 13);
    EXPECT_EQ(headerTexts(wizard.itGrid1, 4),
              QStringList({"Emails", "First Name", "Last Name", "Data 1"}));
    EXPECT_EQ(wizard.itGrid1->horizontalHeaderItem(12)->text(), "Data 10");
    // Integer division: 2500 / 15 is 166.
    EXPECT_EQ(wizard.itGrid1->columnWidth(0), 2500 / 15);
    // The first line names the columns: it is taken for a header at once.
    EXPECT_TRUE(wizard.chkRemoveHead->isChecked());
    EXPECT_EQ(wizard.itcSeparator->currentText(), "Comma");
    // The file is plain ASCII, which is also valid UTF-8.
    EXPECT_EQ(wizard.lblEncoding->text(), "Encoding: UTF-8");
    // 30 lines are read and the header is taken out of the preview, which leaves 29 rows, starting
    // with m1.
    ASSERT_EQ(wizard.itGrid1->rowCount(), 29);
    EXPECT_EQ(wizard.itGrid1->item(0, 2)->text(), "m1@b.co");
    // Each box offers the file's three columns, with a placeholder for the unnamed one, and starts
    // with nothing chosen.
    for (QComboBox* combo : {wizard.itcEmail, wizard.itcFN, wizard.itcLN}) {
        ASSERT_EQ(combo->count(), 3);
        EXPECT_EQ(combo->itemText(1), "< No name >");
        EXPECT_EQ(combo->currentIndex(), -1);
    }
}

TEST(frmImportWizWindow, HeaderCellsFollowTheChoices)
{
    frmImportWiz wizard(scratchFile("in.csv", "Last,First,Email\r\n"), "in.csv", "people");
    choose(wizard.itcEmail, 2);
    // Column 2 gets the new title, but column 0 keeps its default "Emails" until another choice
    // names it, so the title appears twice.
    EXPECT_EQ(headerTexts(wizard.itGrid1, 3), QStringList({"Emails", "First Name", "Emails"}));
    choose(wizard.itcLN, 0);
    EXPECT_EQ(headerTexts(wizard.itGrid1, 3), QStringList({"Last Name", "First Name", "Emails"}));
    choose(wizard.itcFN, 1);
    // Column 1 was already called "First Name" by default, so this choice changes nothing visible.
    EXPECT_EQ(headerTexts(wizard.itGrid1, 3), QStringList({"Last Name", "First Name", "Emails"}));
}

TEST(frmImportWizWindow, FirstLineHeaderRemovesAndReinsertsTheHeaderRowInGreen)
{
    frmImportWiz wizard(scratchFile("in.csv", "Email,First\r\na@b.co,A\r\n"), "in.csv", "people");
    // Detected as a header: the preview starts without it.
    ASSERT_TRUE(wizard.chkRemoveHead->isChecked());
    ASSERT_EQ(wizard.itGrid1->rowCount(), 1);
    EXPECT_EQ(wizard.itGrid1->item(0, 0)->text(), "a@b.co");

    // Clearing the box puts the header back as row 0 and moves the data down to row 1.
    QTest::mouseClick(wizard.chkRemoveHead, Qt::LeftButton);
    ASSERT_EQ(wizard.itGrid1->rowCount(), 2);
    EXPECT_EQ(wizard.itGrid1->item(0, 0)->text(), "Email");
    // The file has two columns, yet all 13 cells of the row must exist and be green.
    for (int column = 0; column < 13; ++column) {
        EXPECT_EQ(wizard.itGrid1->item(0, column)->background().color(), QColor(192, 255, 192))
            << column;
    }
    EXPECT_EQ(wizard.itGrid1->item(1, 0)->text(), "a@b.co");

    // Checking the box again takes out the header row only; the data row must survive the round
    // trip.
    QTest::mouseClick(wizard.chkRemoveHead, Qt::LeftButton);
    ASSERT_EQ(wizard.itGrid1->rowCount(), 1);
    EXPECT_EQ(wizard.itGrid1->item(0, 0)->text(), "a@b.co");
}

TEST(frmImportWizWindow, OkImportsWithTheChosenColumnsAndCloses)
{
    listWith("people", {"old@b.co"});
    // The columns are in a different order from the member's fields, one value holds a quoted
    // comma, and the fourth column is not assigned to any box.
    const QString file =
        scratchFile("in.csv", "Last,First,Email,Extra\r\nLee,\"Ann, Jr\",ann@b.co,x\r\n");
    // Created on the heap because WA_DeleteOnClose makes Qt delete the window when it closes; a
    // wizard on the stack would be destroyed twice.
    auto* wizard = new frmImportWiz(file, "in.csv", "people");
    wizard->setAttribute(Qt::WA_DeleteOnClose);
    wizard->show();
    // Becomes null when the wizard is deleted, which is how the last check knows that OK closed
    // it.
    QPointer<frmImportWiz> alive = wizard;
    choose(wizard->itcEmail, 2);
    choose(wizard->itcFN, 1);
    choose(wizard->itcLN, 0);
    ASSERT_TRUE(wizard->chkRemoveHead->isChecked());

    QTest::mouseClick(wizard->cmdOK, Qt::LeftButton);
    // Lets pending events run so that the close can finish before alive is checked.
    QApplication::processEvents();

    EXPECT_EQ(addresses("people"), QStringList({"old@b.co", "ann@b.co"}));
    const QVariantList member = MemberService::member(
        Connections_DB::gConnection().scalar("SELECT max(rowid) FROM Emails").toLongLong());
    // Values 2, 3 and 4 are the first name, the last name and the first data field. The comma
    // inside the quotes must not have split the name.
    EXPECT_EQ(member.value(2).toString(), "Ann, Jr");
    EXPECT_EQ(member.value(3).toString(), "Lee");
    EXPECT_EQ(member.value(4).toString(), "x"); // data1 is file column 4
    EXPECT_EQ(ScriptedDialogs::get().lastText(),
              "The CSV File 'in.csv' has been successfully imported into 'people'\n\n"
              "1 imported, 0 skipped");
    EXPECT_EQ(ScriptedDialogs::get().lastTitle(), "Success.");
    EXPECT_FALSE(alive);
}

TEST(frmImportWizWindow, AStrayQuoteDoesNotStopTheImport)
{
    listWith("people", {"old@b.co"});
    // The quote before Lee is never closed, so the value runs to the end of the file. The row must
    // still be imported, not refused or skipped.
    const QString file = scratchFile("in.csv", "a@b.co,\"Lee\r\n");
    frmImportWiz wizard(file, "in.csv", "people");
    wizard.show();
    // No column has been chosen, so the address comes from the first column, and the first line is
    // imported as data rather than dropped as a header.
    QTest::mouseClick(wizard.cmdOK, Qt::LeftButton);
    EXPECT_EQ(ScriptedDialogs::get().lastText(),
              "The CSV File 'in.csv' has been successfully imported into 'people'\n\n"
              "1 imported, 0 skipped");
    EXPECT_EQ(addresses("people"), QStringList({"old@b.co", "a@b.co"}));
}

TEST(frmImportWizWindow, SemicolonFileIsSplitAndTheSeparatorCanBeChanged)
{
    // A European spreadsheet's file: semicolons, Windows-1252, a comma inside a value.
    frmImportWiz wizard(scratchFile("in.csv", "E-Mail;Name\r\np0@example.com;Zo\xEB, Ann\r\n"),
                        "in.csv", "people");
    EXPECT_EQ(wizard.itcSeparator->currentText(), "Semicolon");
    // The byte EB followed by a comma is not valid UTF-8, while in Windows-1252 it is the letter
    // ë.
    EXPECT_EQ(wizard.lblEncoding->text(), "Encoding: Windows-1252");
    ASSERT_EQ(wizard.itGrid1->rowCount(), 1);
    EXPECT_EQ(wizard.itGrid1->item(0, 0)->text(), "p0@example.com");
    // With semicolons as the separator, the comma stays inside the name.
    EXPECT_EQ(wizard.itGrid1->item(0, 1)->text(), QString::fromUtf8("Zoë, Ann"));
    ASSERT_EQ(wizard.itcEmail->count(), 2);
    EXPECT_EQ(wizard.itcEmail->itemText(0), "E-Mail");
    // A choice made now, to see below that changing the separator clears it.
    choose(wizard.itcFN, 1);

    // Told it is a comma file, the preview and the column names follow.
    wizard.itcSeparator->setFocus();
    // The key moves one entry up, from Semicolon to Comma, and acts as a user's choice, so no
    // signal has to be emitted by hand.
    QTest::keyClick(wizard.itcSeparator, Qt::Key_Up);
    EXPECT_EQ(wizard.itcSeparator->currentText(), "Comma");
    EXPECT_EQ(wizard.itGrid1->item(0, 0)->text(), "p0@example.com;Zo\u00EB");
    // The row is now cut at its comma, and the space after the comma is not part of the value.
    EXPECT_EQ(wizard.itGrid1->item(0, 1)->text(), "Ann");
    // The header line has no comma, so it now names a single column, although the data row has two
    // cells.
    ASSERT_EQ(wizard.itcEmail->count(), 1);
    EXPECT_EQ(wizard.itcEmail->itemText(0), "E-Mail;Name");
    // The earlier choice pointed at index 1, which no longer exists in the shorter list of
    // columns.
    EXPECT_EQ(wizard.itcFN->currentIndex(), -1);
}

TEST(frmImportWizWindow, OkReportsTheRowsItSkippedAndWhy)
{
    listWith("people", {"old@b.co"});
    QByteArray text = "Email|Name\r\nold@b.co|Again\r\nnew@b.co|New\r\n";
    for (int i = 1; i <= 21; ++i)
        text += QStringLiteral("bad%1|x\r\n").arg(i).toUtf8();
    frmImportWiz wizard(scratchFile("in.csv", text), "in.csv", "people");
    wizard.show();
    QTest::mouseClick(wizard.cmdOK, Qt::LeftButton);

    // 1 duplicate and 21 bad addresses make 22 skipped. Line numbers count from the start of the
    // file, header included.
    QStringList expected = {"The CSV File 'in.csv' has been successfully imported into 'people'",
                            "", "1 imported, 22 skipped", "Line 2: duplicate"};
    // The message lists at most 20 reasons: the duplicate and the 19 lines from 4 to 22.
    for (int line = 4; line <= 22; ++line)
        expected << QStringLiteral("Line %1: not an address").arg(line);
    expected << "... and 2 more";
    EXPECT_EQ(ScriptedDialogs::get().lastText().split('\n'), expected);
    EXPECT_EQ(addresses("people"), QStringList({"old@b.co", "new@b.co"}));
}

// ----------------------------------------------------------------------------------- export

TEST(frmExportWindow, OkRuleFollowsListFileAndFormat)
{
    // OK needs a list, a file and a format together; the steps below add and remove these one at a
    // time.
    listWith("people", {"a@b.co"});
    frmExport window;
    EXPECT_EQ(window.windowTitle(), "Export a list");
    EXPECT_TRUE(window.optText->isChecked());
    EXPECT_FALSE(window.cmdOpen->isEnabled());
    // The first list's description is shown although no list is selected yet.
    EXPECT_EQ(window.txtDesc->toPlainText(), "about people");

    // Only a path is made here: the target of an export does not have to exist.
    ScriptedDialogs::get().choosePath(scratchFile("out.txt"));
    QTest::mouseClick(window.cmdLoad, Qt::LeftButton);
    EXPECT_FALSE(window.cmdOpen->isEnabled()); // no list yet
    selectItem(window.lstName, "people");
    EXPECT_TRUE(window.cmdOpen->isEnabled());

    QTest::mouseClick(window.optCSV, Qt::LeftButton);
    // Changing the format drops the chosen file, so a path picked for text is not used for CSV.
    // That disables OK again although the list is still selected.
    EXPECT_TRUE(window.lblFN->text().isEmpty());
    EXPECT_FALSE(window.cmdOpen->isEnabled());
}

TEST(frmExportWindow, ExportsCsvAndSaysCompleted)
{
    listWith("people", {"a@b.co", "c@d.co"});
    const QString out = scratchFile("out.csv");
    frmExport window;
    selectItem(window.lstName, "people");
    // The format is chosen before the file, because switching it afterwards would clear the file
    // name.
    QTest::mouseClick(window.optCSV, Qt::LeftButton);
    ScriptedDialogs::get().choosePath(out);
    QTest::mouseClick(window.cmdLoad, Qt::LeftButton);
    QTest::mouseClick(window.cmdOpen, Qt::LeftButton);

    // All 13 columns are written, the empty ones as bare commas. CR LF stands between the lines,
    // and the last line has none.
    EXPECT_EQ(contents(out),
              "EmailAdd,FirstName,LastName,data1,data2,data3,data4,data5,data6,data7,data8,data9,"
              "data10\r\na@b.co,,,,,,,,,,,,\r\nc@d.co,,,,,,,,,,,,");
    EXPECT_EQ(ScriptedDialogs::get().lastText(), "Export Completed.");
    EXPECT_EQ(ScriptedDialogs::get().lastTitle(), "Corvane");
    // As in the import window, OK is disabled once the work is done.
    EXPECT_FALSE(window.cmdOpen->isEnabled());
}

TEST(frmExportWindow, EmptyListSaysSoBeforeCompleted)
{
    listWith("nobody", {});
    const QString out = scratchFile("out.txt");
    frmExport window;
    selectItem(window.lstName, "nobody");
    ScriptedDialogs::get().choosePath(out);
    QTest::mouseClick(window.cmdLoad, Qt::LeftButton);
    QTest::mouseClick(window.cmdOpen, Qt::LeftButton);

    // Holds every message in the order shown, so the test can check the order as well as the
    // texts.
    const auto& shown = ScriptedDialogs::get().shown();
    // An ASSERT, because the two lines below index into the list.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].text, "This list does not contain any emails.");
    EXPECT_EQ(shown[1].text, "Export Completed.");
    // An empty list is still exported: the file gets the header line alone, here ended by CR LF.
    EXPECT_EQ(contents(out), "Email Address,First Name,Last Name\r\n");
}

TEST(frmExportWindow, UnwritableFileShowsTheErrorOnly)
{
    listWith("people", {"a@b.co"});
    // The folder "missing" is never created, so the file cannot be opened for writing.
    const QString out = scratchFile("missing/out.txt");
    frmExport window;
    selectItem(window.lstName, "people");
    ScriptedDialogs::get().choosePath(out);
    QTest::mouseClick(window.cmdLoad, Qt::LeftButton);
    QTest::mouseClick(window.cmdOpen, Qt::LeftButton);

    const auto& shown = ScriptedDialogs::get().shown();
    // A single message proves that "Export Completed." did not follow the error.
    ASSERT_EQ(shown.size(), 1);
    // Only the start is compared; whatever follows in the message is left open.
    EXPECT_TRUE(shown[0].text.startsWith("Error 75: The file '" + out + "' cannot be written"))
        << shown[0].text.toStdString();
}

// ----------------------------------------------------------------------------------- menus

TEST(TransferMenus, ImportAndExportOpenOneWindowEachInTheMainWindow)
{
    Connections_DB::OpenDatabase();
    mdiList main;
    // The commands have to be registered with the main window's menus before runCommand can find
    // them.
    registerTransferMenus(main.menus());
    ASSERT_TRUE(main.runCommand("mnuImport"));
    ASSERT_TRUE(main.runCommand("mnuExport"));
    // Import is run a second time with its window still open; it must bring that window back, not
    // add another.
    ASSERT_TRUE(main.runCommand("mnuImport"));
    // The cast gives null both for a missing window and for one of another class, so either case
    // fails.
    EXPECT_TRUE(qobject_cast<frmImport*>(main.childWindow("frmImport")));
    EXPECT_TRUE(qobject_cast<frmExport*>(main.childWindow("frmExport")));
    // Three commands, two windows: the repeated import would otherwise make it 3.
    EXPECT_EQ(main.mdiArea()->subWindowList().size(), 2);
}

} // namespace
