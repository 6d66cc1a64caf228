/*
 * Rewrites one label from the editor's caret and zoom whenever either changes or the text does.
 * The label is the sole store of the reading, which text() hands back.
 */
#include "messages/ui/TextStatusBar.h"

#include "messages/ui/RichTextControl.h"

#include <QLabel>
#include <QTextBlock>

namespace corvane {

TextStatusBar::TextStatusBar(QWidget* parent)
    : QStatusBar(parent)
{
    setSizeGripEnabled(false);
    m_position = new QLabel(this);
    addWidget(m_position, 1);
}

void TextStatusBar::attach(RichTextControl* editor)
{
    m_editor = editor;
    connect(editor, &QTextEdit::cursorPositionChanged, this, &TextStatusBar::refresh);
    connect(editor, &QTextEdit::textChanged, this, &TextStatusBar::refresh);
    connect(editor, &RichTextControl::zoomChanged, this, &TextStatusBar::refresh);
    // The signals report later changes only, so the first reading is taken here.
    refresh();
}

QString TextStatusBar::text() const
{
    return m_position->text();
}

void TextStatusBar::refresh()
{
    if (!m_editor)
        return;
    const QTextCursor cursor = m_editor->textCursor();
    // Qt counts blocks and positions from 0, hence the + 1. A block is a paragraph, so wrapped
    // lines do not add to the line number.
    m_position->setText(QStringLiteral("Line %1   Column %2   %3%")
                            .arg(cursor.blockNumber() + 1)
                            .arg(cursor.positionInBlock() + 1)
                            .arg(m_editor->ZoomPercent()));
}

} // namespace corvane
