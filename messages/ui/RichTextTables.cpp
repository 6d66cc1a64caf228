/*
 * Edits, queries, selects and outlines the QTextTables in a QTextEdit's document. Nothing is kept
 * between calls: a function either starts from the control's current cursor, through caretTable
 * and caretCell, or looks a table up by its identifier through table(). Qt counts rows, columns,
 * positions and document objects from 0 and the callers count from 1, so the shift by one is made
 * here, which leaves 0 free to mean that there is no such thing. Cursors read from the control are
 * copies, so a new caret or selection takes effect only once it is handed back with setTextCursor.
 */
#include "messages/ui/RichTextTables.h"

#include "messages/ui/RichTextControl.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>

namespace corvane::RichTextTables {
namespace {

// Object index 3 becomes identifier 4, and table() takes the one off again. Lists and frames draw
// on the same index sequence, so the identifiers of neighbouring tables need not follow one
// another.
int idOf(const QTextTable* table)
{
    return table ? table->objectIndex() + 1 : 0;
}

// With a selection, the end that moves (the cursor's position, not its anchor) decides which table
// this is; in nested tables it is the innermost one.
QTextTable* caretTable(const QTextEdit& control)
{
    return control.textCursor().currentTable();
}

QTextTableCell caretCell(const QTextEdit& control)
{
    // One copy of the cursor answers both questions, so table and cell belong together. Outside a
    // table the default cell is returned, which callers recognise by isValid().
    const QTextCursor cursor = control.textCursor();
    QTextTable* table = cursor.currentTable();
    return table ? table->cellAt(cursor) : QTextTableCell();
}

// The rows a selection touches, as first row and count (0-based); the caret's row without
// a selection.
bool touchedRows(const QTextEdit& control, QTextTable* table, int& first, int& count)
{
    const QTextCursor cursor = control.textCursor();
    // A complex selection covers several cells of one table, and Qt reports its rows itself. The
    // column figures are only there because the call demands them.
    if (cursor.hasComplexSelection()) {
        int firstColumn = 0;
        int columns = 0;
        cursor.selectedTableCells(&first, &count, &firstColumn, &columns);
        return count > 0;
    }
    // A selection may run on past the table, where cellAt finds no cell, so its end is held to the
    // table's last position. If even that gives no cell, the last row is taken below.
    const int lastInTable = table->lastPosition();
    const QTextTableCell from = table->cellAt(cursor.selectionStart());
    const QTextTableCell to = table->cellAt(std::min(cursor.selectionEnd(), lastInTable));
    if (!from.isValid())
        return false;
    first = from.row();
    // Both end rows count: from row 1 to row 3 is 3 - 1 + 1 = 3 rows. A bare caret has the same
    // cell at both ends and gives 1.
    count = (to.isValid() ? to.row() : table->rows() - 1) - first + 1;
    return count > 0;
}

void selectSpan(QTextEdit& control, int from, int to)
{
    // The anchor goes to from and the caret to to, so later calls that ask for the caret's cell
    // see the cell at the end of the span.
    QTextCursor cursor = control.textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    control.setTextCursor(cursor);
}

void collectTables(QTextFrame* frame, QList<QTextTable*>& tables)
{
    // Recursion enters plain frames as well as tables, so a table nested in a cell or a frame is
    // found too, listed after the one that encloses it.
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child))
            tables << table;
        collectTables(child, tables);
    }
}

} // namespace

bool InsertTable(RichTextControl& control, int rows, int columns)
{
    if (rows <= 0 || columns <= 0 || caretTable(control))
        return false;
    QTextTableFormat format;
    format.setBorder(1);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setCellPadding(4);
    format.setCellSpacing(0);
    format.setMargin(0);
    // A percentage makes the table follow the width available to it instead of keeping a fixed
    // size.
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    QTextCursor cursor = control.textCursor();
    cursor.insertTable(rows, columns, format);
    // insertTable leaves its cursor at the start of the first cell; handing it back puts the caret
    // there, so that CaretRow and CaretColumn then both give 1.
    control.setTextCursor(cursor);
    return true;
}

int TableAtCaret(const QTextEdit& control)
{
    return idOf(caretTable(control));
}

QTextTable* table(const QTextEdit& control, int id)
{
    // Without this test, identifier 0 would ask the document for object -1. An identifier that
    // belongs to a list or a frame passes here and ends as nullptr in the cast. The document keeps
    // ownership of the table returned.
    if (id <= 0)
        return nullptr;
    return qobject_cast<QTextTable*>(control.document()->object(id - 1));
}

int CaretRow(const QTextEdit& control)
{
    const QTextTableCell cell = caretCell(control);
    return cell.isValid() ? cell.row() + 1 : 0;
}

int CaretColumn(const QTextEdit& control)
{
    const QTextTableCell cell = caretCell(control);
    return cell.isValid() ? cell.column() + 1 : 0;
}

int TableRowCount(const QTextEdit& control, int id)
{
    const QTextTable* found = table(control, id);
    return found ? found->rows() : 0;
}

int TableColumnCount(const QTextEdit& control, int id)
{
    const QTextTable* found = table(control, id);
    return found ? found->columns() : 0;
}

long long CellStart(const QTextEdit& control, int id, int row, int column)
{
    const QTextTable* found = table(control, id);
    // A row or column outside the table yields an invalid cell and so 0. A merged cell answers for
    // every grid place it covers.
    const QTextTableCell cell = found ? found->cellAt(row - 1, column - 1) : QTextTableCell();
    return cell.isValid() ? cell.firstPosition() + 1 : 0;
}

long long CellLength(const QTextEdit& control, int id, int row, int column)
{
    const QTextTable* found = table(control, id);
    const QTextTableCell cell = found ? found->cellAt(row - 1, column - 1) : QTextTableCell();
    // Breaks between paragraphs inside the cell count as one character each. An empty cell also
    // gives 0, so CellStart is what tells it from a missing one.
    return cell.isValid() ? cell.lastPosition() - cell.firstPosition() : 0;
}

void InsertRows(QTextEdit& control, int side, int count)
{
    QTextTable* found = caretTable(control);
    const QTextTableCell cell = caretCell(control);
    if (!found || !cell.isValid() || count <= 0 || (side != Before && side != After))
        return;
    // Qt inserts in front of the given index. With the caret in row index 2, Before passes 2 and
    // After passes 3; After on the last row passes the row count, which appends.
    found->insertRows(side == Before ? cell.row() : cell.row() + 1, count);
}

void InsertColumn(QTextEdit& control, int side)
{
    QTextTable* found = caretTable(control);
    const QTextTableCell cell = caretCell(control);
    if (!found || !cell.isValid() || (side != Before && side != After))
        return;
    // The index follows the same rule as in InsertRows.
    found->insertColumns(side == Before ? cell.column() : cell.column() + 1, 1);
}

void DeleteSelectedRows(QTextEdit& control)
{
    // The table where the selection starts: a selection may end past the table.
    QTextCursor start = control.textCursor();
    // This collapses only the local copy; the control's selection stays, and touchedRows still
    // reads it in full.
    start.setPosition(start.selectionStart());
    QTextTable* found = start.currentTable();
    int first = 0;
    int count = 0;
    if (found && touchedRows(control, found, first, count))
        found->removeRows(first, count);
}

void DeleteColumn(QTextEdit& control)
{
    QTextTable* found = caretTable(control);
    const QTextTableCell cell = caretCell(control);
    // Only the caret's cell matters here, however many columns are selected; a merged cell counts
    // by its leftmost column.
    if (found && cell.isValid())
        found->removeColumns(cell.column(), 1);
}

bool CanInsertTable(const QTextEdit& control)
{
    // Matches the refusal of nested tables in InsertTable.
    return !caretTable(control);
}

bool CanInsertColumn(const QTextEdit& control)
{
    // Being in a table is the whole condition, here and in the three checks that follow; side and
    // count are tested by the commands themselves.
    return caretTable(control) != nullptr;
}

bool CanInsertRows(const QTextEdit& control)
{
    return caretTable(control) != nullptr;
}

bool CanDeleteRows(const QTextEdit& control)
{
    return caretTable(control) != nullptr;
}

bool CanDeleteColumn(const QTextEdit& control)
{
    return caretTable(control) != nullptr;
}

void SelectTable(QTextEdit& control)
{
    QTextTable* found = caretTable(control);
    if (!found)
        return;
    const QTextTableCell last = found->cellAt(found->rows() - 1, found->columns() - 1);
    // The span runs in document order from the top left cell to the bottom right one and leaves
    // the caret in the latter.
    selectSpan(control, found->cellAt(0, 0).firstPosition(), last.lastPosition());
}

void SelectRow(QTextEdit& control)
{
    QTextTable* found = caretTable(control);
    const QTextTableCell cell = caretCell(control);
    if (!found || !cell.isValid())
        return;
    selectSpan(control, found->cellAt(cell.row(), 0).firstPosition(),
               found->cellAt(cell.row(), found->columns() - 1).lastPosition());
}

void SelectCell(QTextEdit& control)
{
    const QTextTableCell cell = caretCell(control);
    // An empty cell has equal first and last positions, so the selection collapses to a caret.
    if (cell.isValid())
        selectSpan(control, cell.firstPosition(), cell.lastPosition());
}

void paintGridLines(const QTextEdit& control, QPainter& painter)
{
    QList<QTextTable*> tables;
    collectTables(control.document()->rootFrame(), tables);
    if (tables.isEmpty())
        return;
    QAbstractTextDocumentLayout* layout = control.document()->documentLayout();
    // Block rectangles are in document coordinates, while the painter is expected to work in those
    // of the viewport. A block at y 500 with the scroll bar at 120 is drawn at 380.
    const QPointF scroll(control.horizontalScrollBar()->value(),
                         control.verticalScrollBar()->value());
    // The painter's pen and brush are not restored afterwards.
    painter.setPen(QPen(Qt::gray, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    for (const QTextTable* found : tables) {
        const qreal padding = found->format().cellPadding();
        for (int row = 0; row < found->rows(); ++row) {
            for (int column = 0; column < found->columns(); ++column) {
                const QTextTableCell cell = found->cellAt(row, column);
                // cellAt returns the same merged cell for each place it covers, and its row() and
                // column() name the top left one. For a cell over columns 0 and 1, column 1 gets
                // column() 0 and is skipped.
                if (cell.row() != row || cell.column() != column)
                    continue; // part of a merged cell drawn already
                QRectF box;
                for (auto it = cell.begin(); !it.atEnd(); ++it) {
                    // The iterator also stops at frames nested in the cell, which have no current
                    // block; nested tables come up on their own in the list.
                    if (it.currentBlock().isValid())
                        box |= layout->blockBoundingRect(it.currentBlock());
                }
                // The rectangle covers only the text, so it is widened by the padding: with
                // padding 4, a box of 100 by 20 becomes 108 by 28.
                if (box.isValid())
                    painter.drawRect(
                        box.adjusted(-padding, -padding, padding, padding).translated(-scroll));
            }
        }
    }
}

bool moveToNeighbourCell(QTextEdit& control, bool forward)
{
    QTextCursor cursor = control.textCursor();
    QTextTable* table = cursor.currentTable();
    if (!table)
        return false;
    const QTextTableCell cell = table->cellAt(cursor);
    int row = cell.row();
    // Going forward steps over the whole merged cell: column 1 with a span of 2 leads to column 3.
    // In a table of 3 columns that is past the end, so the caret wraps to column 0 of the next
    // row.
    int column = forward ? cell.column() + cell.columnSpan() : cell.column() - 1;
    if (column >= table->columns()) {
        ++row;
        column = 0;
    } else if (column < 0) {
        --row;
        column = table->columns() - 1;
    }
    // True although nothing moves: the result says that the caret is in a table, not that it went
    // anywhere.
    if (row < 0 || row >= table->rows())
        return true;
    control.setTextCursor(table->cellAt(row, column).firstCursorPosition());
    return true;
}

} // namespace corvane::RichTextTables
