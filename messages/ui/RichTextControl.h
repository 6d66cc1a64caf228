#pragma once

#include "messages/modTextFormats.h"

#include <QByteArray>
#include <QSet>
#include <QTextEdit>

#include <vector>

class QColor;
class QTextCharFormat;

namespace corvane {

/// The program's rich text control: a QTextEdit offering the operations the message windows
/// rely on. Format codes: 1 plain text (UTF-8), 3 the control's own format (the document's
/// HTML), 4 HTML, 5 RTF (read only). Character settings (colours, bold, size, ...) apply to
/// the selection and to what is typed next. The control remembers what kind of change each
/// undo step holds (typing, deletion, formatting) for the Edit menu's captions.
class RichTextControl : public QTextEdit
{
    Q_OBJECT
public:
    // The format codes of message files, under the control's own name as its callers use it.
    static constexpr int PlainText = modTextFormats::PlainText;
    static constexpr int OwnFormat = modTextFormats::OwnFormat;
    static constexpr int Html = modTextFormats::Html;
    static constexpr int Rtf = modTextFormats::Rtf;
    /// What UndoKind and RedoKind answer.
    enum ChangeKind {
        NothingToUndo = 0,
        UndoTyping = 1,
        UndoDeletion = 2,
        UndoFormatting = 3,
        NothingToRedo = 0,
        RedoTyping = 10,
        RedoDeletion = 11,
        RedoFormatting = 12,
    };
    /// What ForeColor and TextBackColor answer for a selection of several colours.
    static constexpr qint64 MixedColor = -1;

    explicit RichTextControl(QWidget* parent = nullptr);

    /// Reads the file from byte `offset` on in the given format. Without intoSelection the
    /// file replaces the document (which then counts as unchanged), with it the file is
    /// inserted at the caret. Text files are UTF-8 (a byte-order mark is skipped; bytes that
    /// are not UTF-8 are read as Windows-1252). Returns false, leaving the document as it
    /// was, when the file cannot be read or the format is unknown.
    bool Load(const QString& path, int format, qint64 offset = 0, bool intoSelection = false);
    /// Load that says why it failed: throws Error (file not found, not readable, a format
    /// this control cannot read).
    void loadFile(const QString& path, int format, qint64 offset = 0, bool intoSelection = false);
    /// Writes the document in the given format into path from byte offset on; the bytes
    /// before the offset stay. Afterwards the document counts as unchanged. Returns false,
    /// the file left as it was, when it cannot be written or the format cannot be written.
    bool Save(const QString& path, int format, qint64 offset = 0);
    /// Save that throws Error saying why it failed.
    void saveFile(const QString& path, int format, qint64 offset = 0);

    /// The document in a format (1, 3 or 4) as bytes; throws Error for a format this control
    /// cannot write (RTF).
    QByteArray SaveToData(int format) const;
    /// Replaces the document with data in a format (1, 3, 4 or 5); throws Error for another.
    void LoadFromData(const QByteArray& bytes, int format);
    /// The document as text in a format (1, 3 or 4); throws Error for another.
    QString ExportText(int format) const;

    /// The whole document as plain text.
    QString Text() const;
    /// Replaces the document with plain text.
    void setText(const QString& text);
    /// Empties the document (which then counts as unchanged).
    void Clear();

    /// 0-based start of the selection (or the caret position).
    qint64 SelectionStart() const;
    /// Puts the caret at start, without selection.
    void setSelectionStart(qint64 start);
    /// Length of the selection in characters.
    qint64 SelectionLength() const;
    /// Selects length characters from the selection start; -1 selects to the end.
    void setSelectionLength(qint64 length);
    /// The selected text (paragraph ends as "\n").
    QString SelectionText() const;
    /// Replaces the selection (or inserts at the caret) with text in the format of new input,
    /// leaving the caret after it.
    void setSelectionText(const QString& text);

    /// Text colour of the selection (or of new input) as 0xRRGGBB; MixedColor when the
    /// selection holds several.
    qint64 ForeColor() const;
    void setForeColor(const QColor& color);
    /// Background colour of the text, as ForeColor.
    qint64 TextBackColor() const;
    void setTextBackColor(const QColor& color);

    bool FontBold() const;
    void setFontBold(bool on);
    bool FontItalic() const;
    void setFontItalic(bool on);
    bool FontUnderline() const;
    void setFontUnderline(bool on);
    bool FontStrikethru() const;
    void setFontStrikethru(bool on);
    /// Point size of the selection or of new input.
    double FontSize() const;
    void setFontSize(double points);

    /// Display scale in percent (100 when never set). Scales the text that carries no size
    /// of its own and the control's default font; the document itself does not change.
    int ZoomPercent() const { return m_zoom; }
    /// Takes a text such as "75" or "75%"; a value outside 10..500 is ignored.
    void setZoomPercent(const QString& percent);

    /// What the next Undo takes back: 0 nothing, 1 typing, 2 a deletion, 3 a formatting.
    int UndoKind() const;
    /// What the next Redo brings back: 0 nothing, 10 typing, 11 a deletion, 12 a formatting.
    int RedoKind() const;
    /// True when the document changed since it was loaded, saved, cleared or created.
    bool isModified() const;

    /// True when a selection exists that can be cut or copied.
    bool CanCopy() const;
    /// True when the clipboard holds something the control can paste.
    bool CanPaste() const;
    /// What ClipboardCommand does.
    enum ClipboardAction { Cut = 1, Copy = 2, Paste = 3, Delete = 4 };
    /// Cut, copy, paste (replacing the selection) or delete (the selection, or the character
    /// after the caret when nothing is selected); any other number does nothing.
    void ClipboardCommand(int action);
    /// Selects the whole document.
    void SelectAllText();

    /// Whether the cells of tables are outlined on screen (dotted lines that are not part of
    /// the document, so tables without borders can be edited).
    bool ShowGridLines() const { return m_gridLines; }
    void setShowGridLines(bool on);

    /// Switches an option of the control on or off. The control keeps the flags for its
    /// callers; none of them changes how Load reads a file.
    void OptionFlag(int index, bool on);
    bool optionFlag(int index) const;

    /// Decodes the bytes of a text file (UTF-8 with an optional byte-order mark, else
    /// Windows-1252).
    static QString decodeText(const QByteArray& bytes);

signals:
    /// The display scale changed.
    void zoomChanged(int percent);

protected:
    void paintEvent(QPaintEvent* event) override;
    /// Tab and Shift+Tab in a table move between its cells instead of typing a tab.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QTextCharFormat inputFormat() const;
    void applyCharFormat(const QTextCharFormat& format);
    qint64 selectionColor(bool background) const;
    void insertOrReplace(const QByteArray& bytes, int format, bool intoSelection);
    void recordChange(int position, int removed, int added);
    void recordUndoLevel();
    void markUnchanged();

    QSet<int> m_options;
    int m_zoom = 100;
    double m_baseFontSize = 0;
    // The kind of change each undo step of the document holds, oldest first.
    std::vector<int> m_stepKinds;
    int m_openStep = -1;       // the step the latest changes went into
    bool m_formatting = false; // a character setting is being applied
    bool m_gridLines = true;
};

} // namespace corvane
