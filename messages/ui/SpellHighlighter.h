#pragma once

#include <QPoint>
#include <QPointer>
#include <QSyntaxHighlighter>

#include <functional>
#include <memory>

class QMenu;
class QTextDocument;
class QTextEdit;

namespace corvane {

class SpellChecker;

/// Underlines in red, as the user types, the words of an editor that the dictionary does not
/// know, and offers the dictionary's suggestions for such a word at the top of the editor's
/// context menu. Only the display changes: the document keeps its formats.
class SpellHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    /// Checks editor's document from now on; does nothing when no dictionary is installed
    /// (the Spell Check command says what to install) or when the editor is already checked.
    static void attach(QTextEdit& editor);
    /// The menu a right click starts from (the caller of the factory owns it).
    using MenuFactory = std::function<QMenu*()>;
    /// attach, with the right-click menu built by baseMenu instead of the editor's standard
    /// one (suggestions still head it).
    static void attach(QTextEdit& editor, MenuFactory baseMenu);
    /// The highlighter of editor, or nullptr.
    static SpellHighlighter* of(QTextEdit& editor);

    /// The context menu for a right click at pos (viewport coordinates): the editor's own,
    /// headed by suggestions for an unknown word under pos. The caller owns it.
    QMenu* contextMenu(const QPoint& pos);

    /// Reads the document as HTML source (on) or as text (off, the default): as source, only
    /// the text a reader of the page sees is checked, never the markup (tags, character
    /// references, style sheets). Marks the document afresh.
    void setReadingMarkup(bool on);

    /// Replaces the characters [start, start + length) of document with replacement, in the
    /// format of the first of them, so the word's formatting survives the correction.
    static void replaceWord(QTextDocument* document, int start, int length,
                            const QString& replacement);

protected:
    void highlightBlock(const QString& text) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SpellHighlighter(QTextEdit& editor, std::shared_ptr<SpellChecker> checker,
                     MenuFactory baseMenu);

    QTextEdit& m_editor;
    // Kept apart from the editor: the viewport still sends events while the editor is being
    // destroyed, when the editor itself must no longer be asked for anything.
    QPointer<QWidget> m_viewport;
    std::shared_ptr<SpellChecker> m_checker;
    MenuFactory m_baseMenu;
    bool m_readingMarkup = false;
};

} // namespace corvane
