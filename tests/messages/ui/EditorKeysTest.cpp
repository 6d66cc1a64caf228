// The message editors' keys, with real key events: Ctrl+S saves, Ctrl+B/I/U format, Tab moves
// between a table's cells, and the frame's caption marks unsaved work.
#include "messages/ui/FormatBar.h"
#include "messages/ui/RichTextControl.h"
#include "messages/ui/RichTextTables.h"
#include "messages/ui/frmHtmlMsg.h"
#include "messages/ui/frmTextMsg.h"
#include "shell/ui/mdiList.h"
#include "support/ScratchFiles.h"
#include "support/ui/AppHarness.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QTextCursor>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::AppHarness;
using corvane::test::readBytes;
using corvane::test::scratchPath;

namespace {

// An MDI area wraps each window in a frame that becomes its parent. The cast gives null for a
// window that is not in such a frame.
QMdiSubWindow* frameOf(QWidget* window)
{
    return qobject_cast<QMdiSubWindow*>(window->parentWidget());
}

// The caption as the frame shows it: "[*]" is replaced by "*" while the window is modified.
QString shownCaption(QMdiSubWindow* frame)
{
    QString caption = frame->windowTitle();
    return caption.replace("[*]", frame->isWindowModified() ? "*" : "");
}

} // namespace

TEST(EditorKeys, CtrlSSavesAndTheCaptionMarksUnsavedWork)
{
    AppHarness app;
    // Both editors go through the same steps by way of their common base class, so the keys must
    // work alike in each.
    for (const char* command : {"mnuText", "mnuHTML"}) {
        ASSERT_TRUE(app.trigger(command));
        auto* window =
            qobject_cast<MessageEditorWindow*>(app.main().mdiArea()->activeSubWindow()->widget());
        ASSERT_NE(window, nullptr) << command;
        QMdiSubWindow* frame = frameOf(window);
        // Taken before typing, so the later comparison proves that the star is the one thing added
        // to the caption.
        const QString clean = window->windowTitle();
        QTest::keyClicks(window->txMSG, "Hello");
        AppHarness::settle();
        EXPECT_EQ(shownCaption(frame), clean + "*") << command;

        // The command is part of the name, so the two rounds write to different files.
        const QString path = scratchPath(QString::fromLatin1(command) + ".msg");
        // The answer to the file question must be ready before Ctrl+S, because a new message has
        // no path and the save asks for one.
        app.dialogs().choosePath(path);
        QTest::keyClick(window->txMSG, Qt::Key_S, Qt::ControlModifier);
        AppHarness::settle();
        EXPECT_TRUE(readBytes(path).contains("Hello")) << command;
        // Saving clears the modified state, which removes the star from the frame and lets the
        // window close without a question.
        EXPECT_FALSE(window->txMSG->isModified());
        EXPECT_FALSE(shownCaption(frame).endsWith("*")) << shownCaption(frame).toStdString();
        // The star belongs to what the frame shows; the window's own title must stay free of it.
        EXPECT_FALSE(window->windowTitle().contains("*"));
        window->close();
        AppHarness::settle();
    }
}

// The HTML editor opened from its menu, with the focus in its document.
class HtmlEditorKeys : public testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion here skips the test body, but TearDown() still runs.
        ASSERT_TRUE(app.trigger("mnuHTML"));
        window = app.main().owned<frmHtmlMsg>();
        ASSERT_NE(window, nullptr);
        editor = window->txMSG;
        editor->setFocus();
    }
    void TearDown() override
    {
        // The pointer is still null when SetUp() stopped early.
        if (editor)
            editor->Clear(); // nothing left to ask about
    }

    // Each test gets its own application. The two pointers below refer to objects that belong to
    // it and are not deleted by the fixture.
    AppHarness app;
    frmHtmlMsg* window = nullptr;
    RichTextControl* editor = nullptr;
};

TEST_F(HtmlEditorKeys, CtrlBIUFormat)
{
    // Nothing is selected, so the three keys set the format for the text typed next.
    QTest::keyClick(editor, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_I, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_U, Qt::ControlModifier);
    QTest::keyClicks(editor, "loud");
    QTextCursor cursor = editor->textCursor();
    // charFormat() describes the character before the cursor. One step back puts the cursor
    // between "u" and "d", well inside the typed word.
    cursor.movePosition(QTextCursor::PreviousCharacter);
    const QTextCharFormat format = cursor.charFormat();
    EXPECT_GE(format.fontWeight(), QFont::Bold);
    EXPECT_TRUE(format.fontItalic());
    EXPECT_TRUE(format.fontUnderline());
    // The button must follow the key, or the bar would show a different state from the text.
    EXPECT_TRUE(window->butbar->actBold->isChecked());
    // The same key switches bold off again. The cursor then stands behind "er", so the format read
    // is that of the new letters and not of "loud".
    QTest::keyClick(editor, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(editor, "er");
    EXPECT_LT(editor->textCursor().charFormat().fontWeight(), QFont::Bold);
}

TEST_F(HtmlEditorKeys, TabMovesBetweenTableCellsAndTypesNoTab)
{
    ASSERT_TRUE(RichTextTables::InsertTable(*editor, 2, 2));
    // Inserting leaves the cursor inside the new table, which is how the test gets hold of it.
    QTextTable* table = editor->textCursor().currentTable();
    ASSERT_NE(table, nullptr);
    // Starts from the first cell, so the path of the Tab keys is known: (0,0), (0,1), (1,0).
    editor->setTextCursor(table->cellAt(0, 0).firstCursorPosition());
    QTest::keyClicks(editor, "a");
    QTest::keyClick(editor, Qt::Key_Tab);
    QTest::keyClicks(editor, "b");
    QTest::keyClick(editor, Qt::Key_Tab); // wraps to the next row
    QTest::keyClicks(editor, "c");
    // Goes back from (1,0) to (0,1) and puts the cursor at the start of the cell, so "B" lands
    // before the "b" and the cell reads "Bb".
    QTest::keyClick(editor, Qt::Key_Backtab);
    QTest::keyClicks(editor, "B");
    // Selects from the first to the last position of a cell to read its text, since a cell gives
    // positions and not a string.
    const auto cellText = [&](int row, int column) {
        QTextCursor cell = table->cellAt(row, column).firstCursorPosition();
        cell.setPosition(table->cellAt(row, column).lastCursorPosition().position(),
                         QTextCursor::KeepAnchor);
        return cell.selectedText();
    };
    EXPECT_EQ(cellText(0, 0), "a");
    EXPECT_EQ(cellText(0, 1), "Bb");
    EXPECT_EQ(cellText(1, 0), "c");
    // The cells could be right while a tab character was typed as well, so the whole text is
    // searched for one.
    EXPECT_FALSE(editor->toPlainText().contains('\t'));
}
