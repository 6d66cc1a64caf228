/*
 * Marks the text box that has the focus by its background colour and gives grids a uniform look.
 * attachFocusHighlight paints a window's text boxes white and installs one shared event filter on
 * them, which swaps the two colours as focus events arrive. The colour in the palette is itself
 * the state: the filter and the toggle compare it first and leave a control of a third colour
 * alone.
 */
#include "shell/ui/listMgr_UI.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>

namespace corvane {
namespace {

// attachFocusHighlight finds a window's existing filter by this name, which keeps it to one filter
// per window.
const char* const FilterName = "listMgr_UI_focusHighlight";
const char* const AttachedProperty = "listMgr_UI_highlighted";

bool isTextBox(const QWidget* w)
{
    if (qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w))
        return true;
    if (!qobject_cast<const QLineEdit*>(w))
        return false;
    // The line edit inside a combo or spin box belongs to that control, not a text box.
    const QWidget* parent = w->parentWidget();
    // qobject_cast gives null for a null parent, so a line edit without a parent counts as a text
    // box.
    return !qobject_cast<const QComboBox*>(parent) &&
           !qobject_cast<const QAbstractSpinBox*>(parent);
}

// Pale blue while a text box has the focus, white otherwise.
class FocusHighlighter : public QObject
{
public:
    explicit FocusHighlighter(QObject* parent)
        : QObject(parent)
    {
        setObjectName(QString::fromLatin1(FilterName));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The cast holds because attachFocusHighlight installs this filter on widgets only.
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::FocusIn) {
            if (listMgr_UI::background(widget) == listMgr_UI::normalColor())
                listMgr_UI::setBackground(widget, listMgr_UI::highlightColor());
        } else if (event->type() == QEvent::FocusOut) {
            if (listMgr_UI::background(widget) == listMgr_UI::highlightColor())
                listMgr_UI::setBackground(widget, listMgr_UI::normalColor());
        }
        // Returning false lets the control handle the focus event itself; true would swallow it.
        return false;
    }
};

} // namespace

QColor listMgr_UI::normalColor()
{
    return QColor(255, 255, 255);
}

QColor listMgr_UI::highlightColor()
{
    return QColor(232, 245, 255);
}

QColor listMgr_UI::background(const QWidget* control)
{
    return control->palette().color(control->backgroundRole());
}

void listMgr_UI::setBackground(QWidget* control, const QColor& color)
{
    QPalette palette = control->palette();
    // Writes the same role that background reads, so the colour set here is the one later
    // comparisons see.
    palette.setColor(control->backgroundRole(), color);
    control->setPalette(palette);
    control->setAutoFillBackground(true);
}

void listMgr_UI::textEffect(QWidget* textbox)
{
    textEffect2(textbox);
}

void listMgr_UI::textEffect2(QWidget* control)
{
    if (!control)
        return;
    // Read once before either change; reading it again after the first would turn the new colour
    // straight back.
    const QColor now = background(control);
    if (now == normalColor())
        setBackground(control, highlightColor());
    else if (now == highlightColor())
        setBackground(control, normalColor());
}

void listMgr_UI::GridDesign(QTableView* grid)
{
    if (!grid)
        return;
    // The desktop style's own colours (a dark theme stays dark): no palette or style sheet of
    // the grid's own.
    grid->setShowGrid(true);
    grid->setGridStyle(Qt::SolidLine);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows 280 twips high (19 pixels at 15 twips per pixel).
    grid->verticalHeader()->setDefaultSectionSize(19);
    // With the minimum equal to the default, a row cannot be dragged lower than 19 pixels.
    grid->verticalHeader()->setMinimumSectionSize(19);
}

void listMgr_UI::attachFocusHighlight(QWidget* window)
{
    if (!window)
        return;
    // Looks at direct children only, so a filter belonging to a nested widget is not mistaken for
    // this window's own.
    auto* filter =
        window->findChild<QObject*>(QString::fromLatin1(FilterName), Qt::FindDirectChildrenOnly);
    if (!filter)
        filter = new FocusHighlighter(window);
    const auto widgets = window->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        // Boxes already marked are skipped: painting them again would wipe the highlight from the
        // one that has the focus.
        if (!isTextBox(w) || w->property(AttachedProperty).toBool())
            continue;
        w->setProperty(AttachedProperty, true);
        setBackground(w, normalColor());
        w->installEventFilter(filter);
    }
}

} // namespace corvane
