/*
 * Checks the background colours that listMgr_UI gives to text boxes and the settings it applies to
 * a table grid. The focus tests attach the highlight to a window, send focus events straight to
 * its children and read the colour back through background(). White is the colour expected of a
 * box without the focus and PaleBlue of one that has it. No window is shown, so the results do not
 * depend on which window the desktop has made active.
 */
#include "shell/ui/listMgr_UI.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using corvane::listMgr_UI;

namespace {

const QColor White(255, 255, 255);
const QColor PaleBlue(232, 245, 255);

// sendEvent delivers the event before it returns, so a caller can check the colour on its next
// line. The widget does not really gain or lose the keyboard focus; it only handles the event.
void focus(QWidget* widget, QEvent::Type type)
{
    QFocusEvent event(type, Qt::TabFocusReason);
    QApplication::sendEvent(widget, &event);
}

} // namespace

TEST(WindowHelpers, TextEffectTogglesWhiteAndPaleBlueOnly)
{
    struct Case
    {
        QColor before, after;
    };
    // The third case is a colour outside the pair: red goes in and red must come out.
    const Case cases[] = {
        {White, PaleBlue}, {PaleBlue, White}, {QColor(255, 0, 0), QColor(255, 0, 0)}};
    listMgr_UI ui;
    for (const Case& c : cases) {
        QLineEdit box;
        listMgr_UI::setBackground(&box, c.before);
        ui.textEffect(&box);
        EXPECT_EQ(listMgr_UI::background(&box), c.after) << c.before.name().toStdString();

        QLabel label; // textEffect2 works on any control with a background
        listMgr_UI::setBackground(&label, c.before);
        ui.textEffect2(&label);
        EXPECT_EQ(listMgr_UI::background(&label), c.after);
    }
}

TEST(WindowHelpers, FocusHighlightFollowsTheFocusInEveryTextBox)
{
    QWidget window;
    auto* first = new QLineEdit(&window);
    auto* memo = new QTextEdit(&window);
    auto* combo = new QComboBox(&window);
    combo->setEditable(true);
    listMgr_UI::attachFocusHighlight(&window);
    listMgr_UI::attachFocusHighlight(&window); // a second call adds nothing

    EXPECT_EQ(listMgr_UI::background(first), White);
    focus(first, QEvent::FocusIn);
    EXPECT_EQ(listMgr_UI::background(first), PaleBlue);
    // The helper reaches one widget at a time, so moving the focus takes two calls: out of the old
    // box, then into the new one.
    focus(first, QEvent::FocusOut);
    focus(memo, QEvent::FocusIn);
    EXPECT_EQ(listMgr_UI::background(first), White);
    EXPECT_EQ(listMgr_UI::background(memo), PaleBlue);
    focus(memo, QEvent::FocusOut);
    focus(memo, QEvent::FocusOut); // an extra focus-out leaves it white
    EXPECT_EQ(listMgr_UI::background(memo), White);

    // The text box inside a combo belongs to the combo and keeps its own look.
    QLineEdit* inner = combo->lineEdit();
    const QColor innerBefore = listMgr_UI::background(inner);
    focus(inner, QEvent::FocusIn);
    EXPECT_EQ(listMgr_UI::background(inner), innerBefore);
    // findChildren searches at every depth, so this also counts a second helper object attached
    // further down.
    EXPECT_EQ(window.findChildren<QObject*>("listMgr_UI_focusHighlight").size(), 1);
}

TEST(WindowHelpers, TextBoxesAddedLaterArePickedUpBySecondCall)
{
    QWidget window;
    listMgr_UI::attachFocusHighlight(&window);
    // Created after the first call, so that call cannot have found it.
    auto* late = new QLineEdit(&window);
    listMgr_UI::attachFocusHighlight(&window);
    focus(late, QEvent::FocusIn);
    EXPECT_EQ(listMgr_UI::background(late), PaleBlue);
}

// The grid takes the desktop style's colours (a dark theme stays dark): none of its own.
TEST(WindowHelpers, GridDesignKeepsTheDesktopColours)
{
    QTableView grid;
    // Read from the grid itself because the colours depend on the style in force; fixed values
    // would tie the test to one theme.
    const QPalette before = grid.palette();
    listMgr_UI().GridDesign(&grid);
    const QPalette palette = grid.palette();
    for (const QPalette::ColorRole role :
         {QPalette::Base, QPalette::Text, QPalette::Highlight, QPalette::HighlightedText,
          QPalette::Button, QPalette::AlternateBase})
        EXPECT_EQ(palette.color(role), before.color(role)) << role;
    EXPECT_EQ(grid.styleSheet(), QString());
    EXPECT_TRUE(grid.showGrid());
    EXPECT_EQ(grid.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(grid.verticalHeader()->defaultSectionSize(), 19);
}
