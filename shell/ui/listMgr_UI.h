#pragma once

#include <QColor>

class QTableView;
class QWidget;

namespace corvane {

/// Shared looks of the program's windows: the focus highlight of text boxes and the fixed
/// look of the member grid. Windows keep one instance (it holds no state).
class listMgr_UI
{
public:
    /// Background of a text box without the focus (white).
    static QColor normalColor();
    /// Background of the text box that has the focus (pale blue: red 232, green 245, blue 255).
    static QColor highlightColor();

    /// Toggles a text box's background: white becomes pale blue, pale blue becomes white,
    /// any other colour is left alone.
    void textEffect(QWidget* textbox);
    /// The same toggle for any control with a background colour (not only text boxes).
    void textEffect2(QWidget* control);
    /// Gives the member grid its look: the desktop style's colours, grid lines, whole rows
    /// selected, rows 19 pixels high.
    void GridDesign(QTableView* grid);

    /// Highlights every text box (QLineEdit, QTextEdit, QPlainTextEdit) inside window while
    /// it has the focus: white backgrounds are set now, pale blue on focus in, white on focus
    /// out. Call once after the window's controls exist; a second call only picks up text
    /// boxes added since.
    static void attachFocusHighlight(QWidget* window);

    /// The background colour a control shows (its palette's colour of its background role).
    static QColor background(const QWidget* control);
    static void setBackground(QWidget* control, const QColor& color);
};

} // namespace corvane
