// Two programs on one database (two desktops of a team): what one writes, the other's list
// editor shows after "Refresh", on either engine.
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "lists/MemberColumns.h"
#include "lists/MemberTableModel.h"
#include "lists/ui/frmITGList.h"
#include "shell/ui/WindowToolbox.h"
#include "support/DatabaseEngines.h"
#include "support/TestData.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

class TwoPrograms : public EngineTest
{
protected:
    void TearDown() override
    {
        if (frmITGList* editor = WindowToolbox::openWindow<frmITGList>())
            editor->close();
        QCoreApplication::processEvents();
    }
};
CORVANE_ON_BOTH_ENGINES(TwoPrograms);

TEST_P(TwoPrograms, TheListEditorShowsTheOtherProgramsChangesAfterRefresh)
{
    TestData::list("L", {{"a@x.com", "A"}, {"b@x.com", "B"}});
    auto* editor = new frmITGList;
    WindowToolbox::showWindow(editor);
    editor->setList("L");
    editor->Refresh();
    ASSERT_EQ(editor->txtMax->text(), "2");

    // The other program: its own connection to the same database.
    Database other(Connections_DB::gConnection().filePath());
    other.exec("INSERT INTO Emails (List_ID, EmailAdd, FirstName) VALUES ('L', 'c@x.com', 'C')");
    other.exec("UPDATE Emails SET FirstName = 'Ann' WHERE EmailAdd = 'a@x.com'");
    other.exec("DELETE FROM Emails WHERE EmailAdd = 'b@x.com'");
    EXPECT_EQ(editor->txtMax->text(), "2"); // nothing changes by itself

    QTest::mouseClick(editor->findChild<QPushButton*>("cmdRefesh"), Qt::LeftButton);
    EXPECT_EQ(editor->txtMax->text(), "2");
    const MemberTableModel* model = editor->model();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->text(0, MemberColumns::EmailAdd), "a@x.com");
    EXPECT_EQ(model->text(0, MemberColumns::FirstName), "Ann");
    EXPECT_EQ(model->text(1, MemberColumns::EmailAdd), "c@x.com");
}
