#include "messages/ui/SpellHighlighter.h"

#include "core/Error.h"
#include "messages/SpellChecker.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace corvane {

void SpellHighlighter::attach(QTextEdit& editor)
{
    attach(editor, nullptr);
}

void SpellHighlighter::attach(QTextEdit& editor, MenuFactory baseMenu)
{
    if (of(editor))
        return;
    try {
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
    m_viewport->installEventFilter(this);
}

void SpellHighlighter::highlightBlock(const QString& text)
{
    QTextCharFormat unknown;
    unknown.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    unknown.setUnderlineColor(Qt::red);
    for (const SpellChecker::Word& word : m_checker->unknownWords(text))
        setFormat(int(word.start), int(word.length), unknown);
}

bool SpellHighlighter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ContextMenu || watched != m_viewport)
        return QSyntaxHighlighter::eventFilter(watched, event);
    auto* request = static_cast<QContextMenuEvent*>(event);
    std::unique_ptr<QMenu> menu(contextMenu(request->pos()));
    menu->exec(request->globalPos());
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
        if (inBlock < word.start || inBlock > word.start + word.length)
            continue;
        const QString spelled = text.mid(word.start, word.length);
        if (m_checker->isCorrect(spelled))
            break;
        QAction* first = menu->actions().value(0);
        const QStringList suggestions = m_checker->suggestions(spelled, 5);
        for (const QString& suggestion : suggestions) {
            auto* action = new QAction(suggestion, menu);
            const int start = block.position() + int(word.start);
            const int length = int(word.length);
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
    cursor.setPosition(start + 1);
    const QTextCharFormat format = cursor.charFormat();
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    cursor.insertText(replacement, format);
}

} // namespace corvane
