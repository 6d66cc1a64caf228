#pragma once

class QPainter;
class QTextEdit;
class QTextTable;

namespace corvane {

class RichTextControl;

/// The table operations of the rich text control. A table is known by an identifier (never 0;
/// 0 means "not in a table"); rows and columns count from 1; CellStart is a 1-based text
/// position, as SelectionStart is 0-based. Commands outside a table, or with a size the
/// control refuses, change nothing.
namespace RichTextTables {

/// Inserts a table of rows × columns at the caret: a thin border, cells padded, every cell
/// the same width. Refuses (false) 0 or fewer rows or columns, and a table inside a table.
bool InsertTable(RichTextControl& control, int rows, int columns);

/// The table the caret stands in, or 0.
int TableAtCaret(const QTextEdit& control);
/// The table with that identifier, or nullptr.
QTextTable* table(const QTextEdit& control, int id);
/// 1-based row and column of the caret's cell; 0 outside tables.
int CaretRow(const QTextEdit& control);
int CaretColumn(const QTextEdit& control);
int TableRowCount(const QTextEdit& control, int id);
int TableColumnCount(const QTextEdit& control, int id);
/// 1-based text position of the first character of a cell, and the length of its text; 0
/// when there is no such cell.
long long CellStart(const QTextEdit& control, int id, int row, int column);
long long CellLength(const QTextEdit& control, int id, int row, int column);

/// Where InsertRows and InsertColumn put the new ones.
enum Side { Before = 1, After = 2 };
/// count rows above (Before) or below (After) the caret's row.
void InsertRows(QTextEdit& control, int side, int count);
/// One column left (Before) or right (After) of the caret's column.
void InsertColumn(QTextEdit& control, int side);
/// Deletes every row the selection (or the caret) touches; deleting every row deletes the
/// table.
void DeleteSelectedRows(QTextEdit& control);
/// Deletes the caret's column; the last column takes the table with it.
void DeleteColumn(QTextEdit& control);

bool CanInsertTable(const QTextEdit& control);
bool CanInsertColumn(const QTextEdit& control);
bool CanInsertRows(const QTextEdit& control);
bool CanDeleteRows(const QTextEdit& control);
bool CanDeleteColumn(const QTextEdit& control);

/// Selects the whole table at the caret: from the first cell's first character to the end
/// of the last cell's text.
void SelectTable(QTextEdit& control);
/// Selects the cells of the caret's row, from its first cell's first character to the end
/// of its last cell's text.
void SelectRow(QTextEdit& control);
/// Selects the text of the caret's cell.
void SelectCell(QTextEdit& control);

/// Draws dotted outlines round every cell of every table (the on-screen grid lines).
void paintGridLines(const QTextEdit& control, QPainter& painter);

/// Moves the caret to the start of the next cell (forward) or the previous one, row by row, as
/// Tab and Shift+Tab do in a table; at the first or last cell it stays. False (nothing moves)
/// when the caret is not in a table.
bool moveToNeighbourCell(QTextEdit& control, bool forward);

} // namespace RichTextTables
} // namespace corvane
