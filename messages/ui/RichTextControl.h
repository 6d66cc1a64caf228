#pragma once

#include <QSet>
#include <QTextEdit>

namespace corvane {

/// The program's rich text control: a QTextEdit offering the operations the message windows
/// rely on (Load with a format code, Text, Clear, option flags). Format codes: 1 plain text,
/// 3 the control's own format (the document's HTML), 4 HTML, 5 RTF.
class RichTextControl : public QTextEdit
{
    Q_OBJECT
public:
    enum Format { PlainText = 1, OwnFormat = 3, Html = 4, Rtf = 5 };

    explicit RichTextControl(QWidget* parent = nullptr);

    /// Reads the file from byte `offset` on in the given format. Without intoSelection the
    /// file replaces the document, with it the file is inserted at the caret. Text files are
    /// UTF-8 (a byte-order mark is skipped; bytes that are not UTF-8 are read as
    /// Windows-1252). Returns false, leaving the document as it was, when the file cannot be
    /// read or the format is unknown.
    bool Load(const QString& path, int format, qint64 offset = 0, bool intoSelection = false);
    /// The whole document as plain text.
    QString Text() const;
    /// Replaces the document with plain text.
    void setText(const QString& text);
    /// Empties the document.
    void Clear();
    /// Switches an option of the control on or off. The control keeps the flags for its
    /// callers; none of them changes how Load reads a file.
    void OptionFlag(int index, bool on);
    bool optionFlag(int index) const;

    /// Decodes the bytes of a text file (UTF-8 with an optional byte-order mark, else
    /// Windows-1252).
    static QString decodeText(const QByteArray& bytes);

private:
    QSet<int> m_options;
};

} // namespace corvane
