#include "messages/ui/RichTextControl.h"

#include "core/Error.h"
#include "core/TextEncoding.h"
#include "messages/HtmlMessageFile.h"
#include "messages/RtfReader.h"
#include "messages/modTextFormats.h"
#include "messages/ui/RichTextTables.h"

#include <QColor>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>

namespace corvane {
namespace {

Error unsupportedFormat(int format)
{
    return Error(ErrorCode::InvalidArgument,
                 QStringLiteral("Format %1 is not supported here").arg(format));
}

// Drops the alpha byte: opaque red, 0xFFFF0000, gives 0xFF0000. The result is never negative,
// which leaves -1 and -2 free as marks in selectionColor.
qint64 rgbOf(const QColor& color)
{
    return qint64(color.rgb() & 0xFFFFFF);
}

} // namespace

RichTextControl::RichTextControl(QWidget* parent)
    : QTextEdit(parent)
{
    setAcceptRichText(true);
    // Kept from before any zoom, so that setZoomPercent starts from this size and repeated zooming
    // does not build up.
    m_baseFontSize = font().pointSizeF();
    connect(document(), &QTextDocument::contentsChange, this, &RichTextControl::recordChange);
    connect(document(), &QTextDocument::undoCommandAdded, this, &RichTextControl::recordUndoLevel);
}

QString RichTextControl::decodeText(const QByteArray& bytes)
{
    return TextEncoding::decodeFileText(bytes);
}

bool RichTextControl::Load(const QString& path, int format, qint64 offset, bool intoSelection)
{
    try {
        loadFile(path, format, offset, intoSelection);
        return true;
    } catch (const Error&) {
        return false;
    }
}

// The format is checked and the bytes are read before the document is touched, so a failure in
// either leaves the text and the base URL as they were. The slash at the end of the base URL marks
// it as a folder; without it, relative names would resolve one level too high.
void RichTextControl::loadFile(const QString& path, int format, qint64 offset, bool intoSelection)
{
    if (format != PlainText && format != OwnFormat && format != Html && format != Rtf)
        throw unsupportedFormat(format);
    const QByteArray bytes = modTextFormats::readFrom(path, offset);
    // Pictures named relative to the file are found beside it.
    document()->setBaseUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath() + QLatin1Char('/')));
    insertOrReplace(bytes, format, intoSelection);
}

void RichTextControl::insertOrReplace(const QByteArray& bytes, int format, bool intoSelection)
{
    QTextCursor cursor = textCursor();
    switch (format) {
    case PlainText:
        if (intoSelection)
            cursor.insertText(decodeText(bytes));
        else
            setPlainText(decodeText(bytes));
        break;
    case OwnFormat:
    case Html:
    case Rtf: {
        // The conversion is finished before the edit below begins, so an Error thrown by it comes
        // before the text changes.
        const QString html = format == Rtf    ? RtfReader::toHtml(bytes)
                             : format == Html ? HtmlMessageFile::forEditor(decodeText(bytes))
                                              : decodeText(bytes);
        if (intoSelection)
            cursor.insertHtml(html);
        else
            setHtml(html);
        break;
    }
    default:
        throw unsupportedFormat(format);
    }
    // Inserting is an ordinary edit that can be undone; the local cursor now stands after the new
    // text, and handing it back moves the visible caret there. Replacing starts afresh, without
    // undo steps.
    if (intoSelection)
        setTextCursor(cursor);
    else
        markUnchanged();
}

bool RichTextControl::Save(const QString& path, int format, qint64 offset)
{
    try {
        saveFile(path, format, offset);
        return true;
    } catch (const Error&) {
        return false;
    }
}

void RichTextControl::saveFile(const QString& path, int format, qint64 offset)
{
    // SaveToData runs before writeFrom is entered, so a format that cannot be written throws while
    // the file is untouched. The modified mark is cleared only once the write has returned. The
    // recorded kinds stay, since saving keeps the undo history.
    modTextFormats::writeFrom(path, offset, SaveToData(format));
    document()->setModified(false);
}

QByteArray RichTextControl::SaveToData(int format) const
{
    return ExportText(format).toUtf8();
}

void RichTextControl::LoadFromData(const QByteArray& bytes, int format)
{
    insertOrReplace(bytes, format, false);
}

QString RichTextControl::ExportText(int format) const
{
    switch (format) {
    case PlainText:
        return toPlainText();
    case OwnFormat:
        return toHtml();
    case Html:
        return HtmlMessageFile::forFile(toHtml());
    // Rtf ends up here, as it can be loaded but not written; SaveToData and saveFile get their
    // refusal from this throw.
    default:
        throw unsupportedFormat(format);
    }
}

QString RichTextControl::Text() const
{
    return toPlainText();
}

void RichTextControl::setText(const QString& text)
{
    setPlainText(text);
}

void RichTextControl::Clear()
{
    clear();
    markUnchanged();
}

// Replacing or clearing the text drops the document's undo history, so the recorded kinds must go
// with it, or they would describe steps that no longer exist. Call this after the change, because
// the change itself can set the modified mark.
void RichTextControl::markUnchanged()
{
    document()->setModified(false);
    m_stepKinds.clear();
    m_openStep = -1;
}

qint64 RichTextControl::SelectionStart() const
{
    return textCursor().selectionStart();
}

void RichTextControl::setSelectionStart(qint64 start)
{
    QTextCursor cursor = textCursor();
    // characterCount includes the closing paragraph end, so the last caret position is one less:
    // "Hello" counts 6 and allows 0 to 5. A start outside that range is clamped.
    const int last = document()->characterCount() - 1;
    cursor.setPosition(int(std::clamp<qint64>(start, 0, last)));
    setTextCursor(cursor);
}

qint64 RichTextControl::SelectionLength() const
{
    const QTextCursor cursor = textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

void RichTextControl::setSelectionLength(qint64 length)
{
    QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    const int last = document()->characterCount() - 1;
    // The sum is made in 64 bits, so a length beyond the range of int is still cut to last. In
    // "Hello", start 2 and length 10 give end 5, and so does a negative length.
    const qint64 end = length < 0 ? last : std::min<qint64>(last, qint64(start) + length);
    // The first move drops the old selection and sets the anchor; the second keeps that anchor and
    // moves only the caret.
    cursor.setPosition(start);
    cursor.setPosition(int(end), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

QString RichTextControl::SelectionText() const
{
    QString text = textCursor().selectedText();
    // Qt marks paragraph ends in selected text with U+2029. One character replaces one, so the
    // length still agrees with SelectionLength.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

void RichTextControl::setSelectionText(const QString& text)
{
    QTextCursor cursor = textCursor();
    // inputFormat is read before insertText removes the selection, so the replacement looks like
    // the first character selected.
    cursor.insertText(text, inputFormat());
    setTextCursor(cursor);
}

QTextCharFormat RichTextControl::inputFormat() const
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return cursor.charFormat();
    // The format of the first selected character (a cursor reports the character before it).
    QTextCursor first(document());
    // With a selection that starts at 4, position 5 reports the format of character 4.
    first.setPosition(cursor.selectionStart() + 1);
    return first.charFormat();
}

// contentsChange fires while the merge runs, and recordChange needs the flag to tell a formatting
// from typing. Only the properties set in format are merged, so bold text stays bold when its
// colour changes.
void RichTextControl::applyCharFormat(const QTextCharFormat& format)
{
    m_formatting = true;
    mergeCurrentCharFormat(format);
    m_formatting = false;
}

// Text without a colour of its own counts as having the palette's colour. With a selection, the
// runs of equal format inside it are compared, and the first difference ends the search.
qint64 RichTextControl::selectionColor(bool background) const
{
    const auto colorOf = [this, background](const QTextCharFormat& format) {
        if (background) {
            return format.hasProperty(QTextFormat::BackgroundBrush)
                       ? rgbOf(format.background().color())
                       : rgbOf(palette().color(QPalette::Base));
        }
        return format.hasProperty(QTextFormat::ForegroundBrush)
                   ? rgbOf(format.foreground().color())
                   : rgbOf(palette().color(QPalette::Text));
    };
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return colorOf(cursor.charFormat());
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    // -2 means that no run has been seen yet; -1 is taken by MixedColor.
    qint64 found = -2;
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Runs that merely touch the selection are skipped: for 5 to 8, a run covering 2 to 5
            // ends at the start and does not count.
            if (fragment.position() + fragment.length() <= start || fragment.position() >= end)
                continue;
            const qint64 color = colorOf(fragment.charFormat());
            if (found != -2 && color != found)
                return MixedColor;
            found = color;
        }
    }
    // A selection without any run, such as one across empty paragraphs, falls back to the format
    // at the caret.
    return found == -2 ? colorOf(cursor.charFormat()) : found;
}

qint64 RichTextControl::ForeColor() const
{
    return selectionColor(false);
}

void RichTextControl::setForeColor(const QColor& color)
{
    QTextCharFormat format;
    format.setForeground(color);
    applyCharFormat(format);
}

qint64 RichTextControl::TextBackColor() const
{
    return selectionColor(true);
}

void RichTextControl::setTextBackColor(const QColor& color)
{
    QTextCharFormat format;
    format.setBackground(color);
    applyCharFormat(format);
}

bool RichTextControl::FontBold() const
{
    // Weights heavier than Bold count as bold too.
    return inputFormat().fontWeight() >= QFont::Bold;
}

void RichTextControl::setFontBold(bool on)
{
    QTextCharFormat format;
    format.setFontWeight(on ? QFont::Bold : QFont::Normal);
    applyCharFormat(format);
}

bool RichTextControl::FontItalic() const
{
    return inputFormat().fontItalic();
}

void RichTextControl::setFontItalic(bool on)
{
    QTextCharFormat format;
    format.setFontItalic(on);
    applyCharFormat(format);
}

bool RichTextControl::FontUnderline() const
{
    return inputFormat().fontUnderline();
}

void RichTextControl::setFontUnderline(bool on)
{
    QTextCharFormat format;
    format.setFontUnderline(on);
    applyCharFormat(format);
}

bool RichTextControl::FontStrikethru() const
{
    return inputFormat().fontStrikeOut();
}

void RichTextControl::setFontStrikethru(bool on)
{
    QTextCharFormat format;
    format.setFontStrikeOut(on);
    applyCharFormat(format);
}

double RichTextControl::FontSize() const
{
    const QTextCharFormat format = inputFormat();
    // Text that carries no size is shown in the document's default font, so that size is the
    // answer.
    return format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize()
                                                          : document()->defaultFont().pointSizeF();
}

void RichTextControl::setFontSize(double points)
{
    if (points <= 0)
        return;
    QTextCharFormat format;
    format.setFontPointSize(points);
    applyCharFormat(format);
}

void RichTextControl::setZoomPercent(const QString& percent)
{
    QString digits = percent.trimmed();
    if (digits.endsWith(QLatin1Char('%')))
        digits.chop(1);
    bool ok = false;
    // Trimming again after the sign is cut lets "75 %" through as 75. Text that is no whole number
    // fails here and changes nothing.
    const int value = digits.trimmed().toInt(&ok);
    if (!ok || value < 10 || value > 500)
        return;
    m_zoom = value;
    QFont scaled = font();
    // With a base size of 12, a value of 75 gives 9 points.
    scaled.setPointSizeF(m_baseFontSize * value / 100.0);
    setFont(scaled);
    emit zoomChanged(value);
}

int RichTextControl::UndoKind() const
{
    const int steps = document()->availableUndoSteps();
    if (!document()->isUndoAvailable() || steps <= 0)
        return NothingToUndo;
    // Kinds are stored from index 0, so with 3 steps available the next to undo is at index 2. A
    // step without a record counts as typing.
    return steps <= int(m_stepKinds.size()) ? m_stepKinds[steps - 1] : UndoTyping;
}

int RichTextControl::RedoKind() const
{
    // availableRedoSteps() can count one short after a formatting step; whether there is
    // something to redo, and which step it is, are read another way.
    if (!document()->isRedoAvailable())
        return NothingToRedo;
    // The step to redo follows those still available to undo: after the last of 3 steps is undone,
    // 2 remain and index 2 holds its kind.
    const int next = document()->availableUndoSteps();
    const int kind = next < int(m_stepKinds.size()) ? m_stepKinds[next] : UndoTyping;
    // The offset is 9, which turns 1, 2 and 3 into 10, 11 and 12; it relies on both groups of
    // ChangeKind keeping the same order.
    return kind + (RedoTyping - UndoTyping);
}

bool RichTextControl::isModified() const
{
    return document()->isModified();
}

// QTextDocument announces a new undo step before the change that fills it, and merges
// further typing into that step without announcing anything. So a new step takes the kind
// of the change that follows it; undo and redo announce no step and change no kind.
void RichTextControl::recordUndoLevel()
{
    const int step = document()->availableUndoSteps() - 1;
    if (step < 0)
        return;
    // Growing fills gaps with typing. Shrinking drops steps that can no longer be redone: with 5
    // recorded and 3 undone, a new edit is step 3, so the list is cut to 3 entries.
    m_stepKinds.resize(step + 1, UndoTyping);
    m_openStep = step;
}

void RichTextControl::recordChange(int, int removed, int added)
{
    if (m_openStep < 0 || m_openStep >= int(m_stepKinds.size()))
        return;
    // The flag is tested first, because the counts alone do not reveal a formatting. Typing over a
    // selection both removes and adds, so it counts as typing, not as a deletion.
    if (m_formatting)
        m_stepKinds[m_openStep] = UndoFormatting;
    else if (removed > 0 && added == 0)
        m_stepKinds[m_openStep] = UndoDeletion;
    else
        m_stepKinds[m_openStep] = UndoTyping;
    // Closing the entry lets the first change decide; later ones merged into the same step do not
    // alter its kind.
    m_openStep = -1;
}

bool RichTextControl::CanCopy() const
{
    return textCursor().hasSelection();
}

bool RichTextControl::CanPaste() const
{
    return canPaste();
}

void RichTextControl::ClipboardCommand(int action)
{
    switch (action) {
    case Cut:
        cut();
        break;
    case Copy:
        copy();
        break;
    case Paste:
        paste();
        break;
    case Delete: {
        QTextCursor cursor = textCursor();
        if (cursor.hasSelection())
            cursor.removeSelectedText();
        else
            cursor.deleteChar();
        setTextCursor(cursor);
        break;
    }
    default:
        break;
    }
}

void RichTextControl::SelectAllText()
{
    selectAll();
}

void RichTextControl::setShowGridLines(bool on)
{
    m_gridLines = on;
    // Asks for a repaint, since the outlines are drawn in paintEvent and would otherwise change
    // only at the next one.
    viewport()->update();
}

void RichTextControl::keyPressEvent(QKeyEvent* event)
{
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    const bool forward = event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
    if (tab && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !isReadOnly() &&
        RichTextTables::moveToNeighbourCell(*this, forward)) {
        event->accept();
        return;
    }
    // Tab is typed into the message and Ctrl+Tab goes to the next window of the main window:
    // F6 (Shift+F6 back) leaves the text for the next control, as it moves between panes, so
    // the keyboard is never caught here.
    if (event->key() == Qt::Key_F6 && !(event->modifiers() & ~Qt::ShiftModifier)) {
        // Not the editor's own, which keeps the focus in the text.
        // NOLINTNEXTLINE(bugprone-parent-virtual-call)
        QWidget::focusNextPrevChild(!(event->modifiers() & Qt::ShiftModifier));
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void RichTextControl::paintEvent(QPaintEvent* event)
{
    QTextEdit::paintEvent(event);
    if (!m_gridLines)
        return;
    // The text is shown in the viewport, so the painter must open there; it starts after the base
    // class has painted, which puts the lines on top.
    QPainter painter(viewport());
    RichTextTables::paintGridLines(*this, painter);
}

void RichTextControl::OptionFlag(int index, bool on)
{
    if (on)
        m_options.insert(index);
    else
        m_options.remove(index);
}

bool RichTextControl::optionFlag(int index) const
{
    return m_options.contains(index);
}

} // namespace corvane
