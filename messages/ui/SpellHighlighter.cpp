/*
 * Underlines unknown words while a QTextEdit is being edited and puts suggestions at the top of
 * its context menu. attach creates one highlighter per document, owned by that document, and
 * QSyntaxHighlighter then calls highlightBlock for the blocks that need it. When the text is HTML
 * source, textOnly blanks the markup first, and the block state carries an unfinished tag or style
 * element over to the next line. Right clicks arrive through an event filter on the viewport, and
 * a chosen suggestion goes through replaceWord, which the spelling dialog uses as well.
 */
#include "messages/ui/SpellHighlighter.h"

#include "core/Error.h"
#include "messages/SpellChecker.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace corvane {
namespace {

// Where a line of HTML source starts or ends: in the text, inside a tag, inside the opening tag
// of a style element, or inside the style element's rules.
enum MarkupState { InText = 0, InTag = 1, InStyleTag = 2, InStyle = 3 };

// The line with its markup blanked out (same length, so positions stay), and the state at its
// end for the next line.
QString textOnly(QString line, MarkupState& state)
{
    const QString styleEnd = QStringLiteral("</style");
    // The loop has no step of its own: each branch must move i on or change the state, or it would
    // never end. With "</style" right at i, the InStyle branch only changes the state, and the
    // InText branch then takes the "<".
    for (qsizetype i = 0; i < line.size();) {
        const QChar c = line[i];
        switch (state) {
        case InStyle: {
            const qsizetype end = line.indexOf(styleEnd, i, Qt::CaseInsensitive);
            const qsizetype stop = end < 0 ? line.size() : end;
            // Filled with as many spaces as were removed. The closing tag itself is left for the
            // InText and InTag branches to blank.
            line.replace(i, stop - i, QString(stop - i, QLatin1Char(' ')));
            i = stop;
            if (end >= 0)
                state = InText;
            continue;
        }
        case InTag:
        case InStyleTag:
            // The state changes before the ">" is blanked. The end of an opening style tag leads
            // into its rules, which are not text to check.
            if (c == QLatin1Char('>'))
                state = state == InStyleTag ? InStyle : InText;
            line[i++] = QLatin1Char(' ');
            continue;
        case InText:
            if (c == QLatin1Char('<')) {
                // Near the end of the line fewer than six characters may remain; they compare
                // unequal and count as an ordinary tag. "a <b>teh</b>" keeps "a" at 0 and "teh" at
                // 5, with spaces everywhere else.
                state = QStringView(line).mid(i, 6).compare(QLatin1String("<style"),
                                                            Qt::CaseInsensitive) == 0
                            ? InStyleTag
                            : InTag;
                line[i++] = QLatin1Char(' ');
            } else if (c == QLatin1Char('&')) {
                // A character reference (&amp; &#233;) up to its semicolon.
                qsizetype end = i + 1;
                // Left in place, the "amp" of "&amp;" would be checked as a word. A lone "&"
                // followed by a space blanks just itself.
                while (end < line.size() &&
                       (line[end].isLetterOrNumber() || line[end] == QLatin1Char('#')))
                    ++end;
                if (end < line.size() && line[end] == QLatin1Char(';'))
                    ++end;
                line.replace(i, end - i, QString(end - i, QLatin1Char(' ')));
                i = end;
            } else {
                ++i;
            }
            continue;
        }
    }
    return line;
}

} // namespace

void SpellHighlighter::attach(QTextEdit& editor)
{
    // Without a factory, contextMenu starts from the editor's standard menu.
    attach(editor, nullptr);
}

void SpellHighlighter::attach(QTextEdit& editor, MenuFactory baseMenu)
{
    // A second call keeps the first highlighter and its menu factory; two on one document would
    // both mark it.
    if (of(editor))
        return;
    try {
        // The pointer is not kept because the base class makes the document its parent, which
        // deletes it. of() finds it again among the document's direct children.
        new SpellHighlighter(editor, SpellChecker::open(), std::move(baseMenu));
    } catch (const Error&) {
        // No dictionary: typing goes on unmarked.
    }
}

SpellHighlighter* SpellHighlighter::of(QTextEdit& editor)
{
    return editor.document()->findChild<SpellHighlighter*>(QString(), Qt::FindDirectChildrenOnly);
}

SpellHighlighter::SpellHighlighter(QTextEdit& editor, std::shared_ptr<SpellChecker> checker,
                                   MenuFactory baseMenu)
    : QSyntaxHighlighter(editor.document())
    , m_editor(editor)
    , m_viewport(editor.viewport())
    , m_checker(std::move(checker))
    , m_baseMenu(std::move(baseMenu))
{
    setObjectName(QStringLiteral("SpellHighlighter"));
    // In a scroll area the viewport receives the context menu events, not the editor itself.
    m_viewport->installEventFilter(this);
}

void SpellHighlighter::highlightBlock(const QString& text)
{
    QTextCharFormat unknown;
    unknown.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    unknown.setUnderlineColor(Qt::red);
    QString checked = text;
    if (m_readingMarkup) {
        // Qt gives -1 for the first block and for blocks whose state was never set; both count as
        // InText.
        auto state = MarkupState(std::max(0, previousBlockState()));
        checked = textOnly(text, state);
        // When the state stored here differs from before, Qt highlights the next block too, so
        // opening or closing a style element carries on down the document.
        setCurrentBlockState(state);
    }
    // Offsets found in the blanked text fit the real block because textOnly keeps the length.
    for (const SpellChecker::Word& word : m_checker->unknownWords(checked))
        setFormat(int(word.start), int(word.length), unknown);
}

void SpellHighlighter::setReadingMarkup(bool on)
{
    if (m_readingMarkup == on)
        return;
    m_readingMarkup = on;
    // The mode changes what counts as a word in every block, not just in those edited next.
    rehighlight();
}

bool SpellHighlighter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ContextMenu || watched != m_viewport)
        return QSyntaxHighlighter::eventFilter(watched, event);
    auto* request = static_cast<QContextMenuEvent*>(event);
    // The caller owns the menu. It is deleted after exec returns, when any chosen action has
    // already run.
    std::unique_ptr<QMenu> menu(contextMenu(request->pos()));
    menu->exec(request->globalPos());
    // Reports the event as handled, so that the editor does not open its own menu as well.
    return true;
}

QMenu* SpellHighlighter::contextMenu(const QPoint& pos)
{
    QMenu* menu = m_baseMenu
                      ? m_baseMenu()
                      : m_editor.createStandardContextMenu(m_editor.viewport()->mapToGlobal(pos));
    const QTextCursor at = m_editor.cursorForPosition(pos);
    const QTextBlock block = at.block();
    const int inBlock = at.position() - block.position();
    const QString text = block.text();
    for (const SpellChecker::Word& word : SpellChecker::words(text)) {
        // Both ends are included, so a click just behind the last letter still counts: a word at 4
        // of length 3 matches 4 to 7.
        if (inBlock < word.start || inBlock > word.start + word.length)
            continue;
        const QString spelled = text.mid(word.start, word.length);
        if (m_checker->isCorrect(spelled))
            break;
        // Everything is inserted before this one action, which keeps the suggestions in order
        // above the base menu. In an empty menu it is null, and inserting before null appends.
        QAction* first = menu->actions().value(0);
        const QStringList suggestions = m_checker->suggestions(spelled, 5);
        for (const QString& suggestion : suggestions) {
            auto* action = new QAction(suggestion, menu);
            const int start = block.position() + int(word.start);
            const int length = int(word.length);
            // The span is captured by value in document positions, so it is right only as long as
            // the text before the word stays unchanged while the menu is open.
            connect(action, &QAction::triggered, this, [this, start, length, suggestion] {
                replaceWord(m_editor.document(), start, length, suggestion);
            });
            menu->insertAction(first, action);
        }
        if (suggestions.isEmpty()) {
            auto* none = new QAction(QStringLiteral("(no suggestions)"), menu);
            none->setEnabled(false);
            menu->insertAction(first, none);
        }
        menu->insertSeparator(first);
        break;
    }
    return menu;
}

void SpellHighlighter::replaceWord(QTextDocument* document, int start, int length,
                                   const QString& replacement)
{
    QTextCursor cursor(document);
    // charFormat describes the character before the cursor, so the word's first letter is read
    // from start + 1; at start it would be the format of whatever precedes the word. The whole
    // replacement takes that first letter's format, even if the old word mixed several.
    cursor.setPosition(start + 1);
    const QTextCharFormat format = cursor.charFormat();
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    // Inserting over a selection removes it first, so the old word goes in the same call.
    cursor.insertText(replacement, format);
}

} // namespace corvane
