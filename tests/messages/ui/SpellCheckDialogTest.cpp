// The spell check of an editor, answered through its dialog on a tiny dictionary.
#include "messages/ui/SpellCheckDialog.h"
#include "messages/ui/SpellHighlighter.h"
#include "support/TestHome.h"
#include "support/ui/AppHarness.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// The variable belongs to the whole process and stays set after a test ends, so each test here
// sets the dictionary path it needs before it touches the spell check.
void useFixtureDictionary()
{
    qputenv("DICPATH", CORVANE_TEST_DATA_DIR "/spell");
}

// Clicks the dialog's buttons by objectName, one per turn of the event loop, while it is
// open; records the word shown before each click.
class DialogScript : public QObject
{
public:
    // The script must be built before the call that opens the dialog. That call blocks until the
    // dialog is closed, so clicks can only come from this timer, which keeps firing in the
    // dialog's own event loop.
    explicit DialogScript(QStringList buttons)
        : m_buttons(std::move(buttons))
    {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] { step(); });
        m_timer.start();
    }
    QStringList wordsSeen;
    QStringList suggestionsSeen;

private:
    // A turn with no spell check dialog on top returns without using up a button, so the script
    // waits for the dialog however long it takes to appear.
    void step()
    {
        auto* dialog = qobject_cast<SpellCheckDialog*>(QApplication::activeModalWidget());
        if (!dialog || m_buttons.isEmpty())
            return;
        wordsSeen << dialog->findChild<QLabel*>("lblWord")->text();
        // item(0) is null when there are no suggestions. An empty string is recorded then, which
        // keeps suggestionsSeen in step with wordsSeen, index by index.
        QListWidgetItem* best = dialog->findChild<QListWidget*>("lstSuggestions")->item(0);
        suggestionsSeen << (best ? best->text() : QString());
        if (qEnvironmentVariableIsSet("CORVANE_SCREENSHOTS") && wordsSeen.size() == 1)
            dialog->grab().save(qEnvironmentVariable("CORVANE_SCREENSHOTS") + "/spell.png");
        // The name is taken off the list before the click runs, so a button is never pressed
        // twice.
        dialog->findChild<QPushButton*>(m_buttons.takeFirst())->click();
    }
    QStringList m_buttons;
    QTimer m_timer;
};

} // namespace

// Change All goes by exact letter case: it corrects both "teh" but still asks about "Teh", which
// takes the single Change. That makes 2 + 1 = 3 fixes. The six errors are teh, wrld, Teh, wrld,
// teh and fooo, and Close ends the check at fooo.
TEST(SpellCheckDialog, ChangeAllAndIgnoreAllThenCounts)
{
    useFixtureDictionary();
    // Put there so that the last line of the test can show that replacing words does not go
    // through the clipboard.
    QApplication::clipboard()->setText("kept");
    QTextEdit editor;
    editor.setHtml("<p>Hello <b>teh</b> big wrld.</p><p>Teh wrld is <i>teh</i> big. A fooo.</p>");
    DialogScript script({"cmdChangeAll", "cmdIgnoreAll", "cmdChange", "cmdClose"});
    SpellCheckDialog::checkEditor(editor, nullptr);

    // teh (Change All: all three), wrld (Ignore All: both), Teh, fooo, never reached.
    EXPECT_EQ(script.wordsSeen, QStringList({"teh", "wrld", "Teh", "fooo"}));
    EXPECT_EQ(script.suggestionsSeen.value(0), "the");
    EXPECT_EQ(editor.toPlainText(), "Hello the big wrld.\nThe wrld is the big. A fooo.");
    // Six errors before; two wrld and fooo left.
    EXPECT_EQ(ScriptedDialogs::get().lastText(),
              "Spell Check completed having fix 3 out of 6 errors.");
    // The corrected words keep their formatting.
    const QTextBlock first = editor.document()->begin();
    QTextCursor cursor(first);
    // charFormat() describes the character before the cursor. "Hello " fills 0 to 5, so position 7
    // reads the "t" of the corrected word.
    cursor.setPosition(first.position() + 7);
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
    // In the second paragraph "The wrld is " takes 12 characters, so position 14 reads the "h" of
    // "the".
    cursor.setPosition(first.next().position() + 14);
    EXPECT_TRUE(cursor.charFormat().fontItalic());
    EXPECT_EQ(QApplication::clipboard()->text(), "kept");
}

TEST(SpellCheckDialog, CloseAtOnceFixesNothingAndNoErrorsSaysSo)
{
    useFixtureDictionary();
    QTextEdit editor;
    editor.setPlainText("the wrld");
    DialogScript script({"cmdClose"});
    SpellCheckDialog::checkEditor(editor, nullptr);
    EXPECT_EQ(ScriptedDialogs::get().lastText(),
              "Spell Check completed having fix 0 out of 1 errors.");
    EXPECT_EQ(editor.toPlainText(), "the wrld");

    // The merge token must not count as a misspelling. The script has no buttons left by now, so a
    // dialog opened here would stay up and block the test.
    editor.setPlainText("Hello big world, <<FirstName>>.");
    SpellCheckDialog::checkEditor(editor, nullptr);
    EXPECT_EQ(ScriptedDialogs::get().lastText(), "No spelling errors found.");
    EXPECT_EQ(editor.toPlainText(), "Hello big world, <<FirstName>>.");
}

// The scratch folder holds no dictionary. The check then shows one box naming the package, and
// attach() leaves the editor without a highlighter, so callers of of() must expect null.
TEST(SpellCheckDialog, WithoutADictionarySaysWhatToInstallAndChangesNothing)
{
    qputenv("DICPATH", QFile::encodeName(TestHome::scratchFolder()));
    QTextEdit editor;
    editor.setPlainText("teh wrld");
    SpellCheckDialog::checkEditor(editor, nullptr);
    ASSERT_EQ(ScriptedDialogs::get().shown().size(), 1);
    EXPECT_TRUE(ScriptedDialogs::get().lastText().contains("hunspell-en-us"));
    EXPECT_EQ(editor.toPlainText(), "teh wrld");
    SpellHighlighter::attach(editor);
    EXPECT_EQ(SpellHighlighter::of(editor), nullptr);
}

TEST(SpellHighlighter, UnderlinesUnknownWordsAndOffersSuggestions)
{
    useFixtureDictionary();
    QTextEdit editor;
    editor.resize(400, 200);
    editor.setHtml("<p>Hello <b>wrld</b> &lt;&lt;Data1&gt;&gt;</p>");
    SpellHighlighter::attach(editor);
    SpellHighlighter* highlighter = SpellHighlighter::of(editor);
    ASSERT_NE(highlighter, nullptr);
    // Attaching a second time must keep the one highlighter instead of stacking another on the
    // same document.
    SpellHighlighter::attach(editor);
    EXPECT_EQ(editor.document()->findChildren<SpellHighlighter*>().size(), 1);
    editor.show();
    highlighter->rehighlight();

    // The marks live in the block's layout, not in the document's own formats, which is why
    // toHtml() further down shows no trace of them. "wrld" starts at 6 and is 4 long; the token
    // gets no mark, so there is one range.
    const QList<QTextLayout::FormatRange> marks = editor.document()->begin().layout()->formats();
    ASSERT_EQ(marks.size(), 1);
    EXPECT_EQ(marks[0].start, 6);
    EXPECT_EQ(marks[0].length, 4);
    EXPECT_EQ(marks[0].format.underlineStyle(), QTextCharFormat::SpellCheckUnderline);
    EXPECT_EQ(marks[0].format.underlineColor(), QColor(Qt::red));
    EXPECT_EQ(editor.toHtml().contains("SpellCheck"), false);

    QTextCursor at(editor.document());
    // Position 8 lies in the middle of "wrld" (6 to 10), so the point handed to the menu is over
    // the word.
    at.setPosition(8);
    const QPoint pos = editor.cursorRect(at).center();
    // The caller owns the menu that contextMenu() returns.
    std::unique_ptr<QMenu> menu(highlighter->contextMenu(pos));
    ASSERT_FALSE(menu->actions().isEmpty());
    EXPECT_EQ(menu->actions().first()->text(), "world");
    menu->actions().first()->trigger();
    EXPECT_EQ(editor.toPlainText(), "Hello world <<Data1>>");
    QTextCursor bold(editor.document());
    bold.setPosition(8);
    EXPECT_EQ(bold.charFormat().fontWeight(), QFont::Bold);
    EXPECT_TRUE(editor.document()->begin().layout()->formats().isEmpty());

    // The same point now lies over a correctly spelled word, so the menu no longer starts with a
    // suggestion.
    std::unique_ptr<QMenu> plain(highlighter->contextMenu(pos));
    EXPECT_NE(plain->actions().first()->text(), "world");
}
