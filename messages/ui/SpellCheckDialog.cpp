/*
 * Walks the user through the unknown words of a QTextEdit and reports how many were put right.
 * checkEditor opens the dictionary, counts the errors, runs the dialog and counts again. Inside
 * the dialog, findNext picks the current word and fills the controls; each button then edits the
 * document or steps past the word, and calls findNext again. They share the current word's span,
 * m_start and m_length, and the point to resume from, m_next. These are offsets into the editor's
 * plain text, which is read afresh at every step because a change moves what follows it.
 */
#include "messages/ui/SpellCheckDialog.h"

#include "core/Error.h"
#include "messages/SpellChecker.h"
#include "messages/ui/SpellHighlighter.h"
#include "shell/ui/Dialogs.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

namespace corvane {
namespace {

// The sentence around [start, start + length) of a plain text, the word marked, as HTML.
QString sentenceAround(const QString& text, int start, int length)
{
    // A full stop within an abbreviation ends a sentence too, so the context shown can be shorter
    // than the real sentence.
    auto endsSentence = [](QChar c) {
        return c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?') ||
               c == QLatin1Char('\n') || c == QChar::ParagraphSeparator;
    };
    // Stops just behind the previous terminator, or at 0. In "Hi. Teh cat." the word starts at 4,
    // from ends at 3 and to at 12, past the final stop.
    int from = start;
    while (from > 0 && !endsSentence(text[from - 1]))
        --from;
    int to = start + length;
    while (to < text.size() && !endsSentence(text[to]))
        ++to;
    if (to < text.size() && text[to] != QLatin1Char('\n'))
        ++to; // the sentence's own full stop
    // Each piece is escaped on its own, so that "<" or "&" in the text shows as typed while the
    // tags around the word still work. Trimming the front also removes the space before the word,
    // so one is put back if there was one.
    return text.mid(from, start - from).trimmed().toHtmlEscaped() +
           (from < start && text[start - 1].isSpace() ? QStringLiteral(" ") : QString()) +
           QStringLiteral("<b><font color=\"#c00000\">") + text.mid(start, length).toHtmlEscaped() +
           QStringLiteral("</font></b>") +
           text.mid(start + length, to - start - length).toHtmlEscaped();
}

QPushButton* button(const QString& name, const QString& text, QWidget* parent)
{
    auto* made = new QPushButton(text, parent);
    made->setObjectName(name);
    // Buttons in a QDialog are auto-default otherwise, and Enter in the text field would press one
    // of them.
    made->setAutoDefault(false);
    return made;
}

} // namespace

void SpellCheckDialog::checkEditor(QTextEdit& editor, QWidget* parent)
{
    std::shared_ptr<SpellChecker> checker;
    // Opening the checker fails with an Error when it cannot be had; its description is shown and
    // the document stays untouched.
    try {
        checker = SpellChecker::open();
    } catch (const Error& error) {
        Dialogs::info(parent, error.description());
        return;
    }
    const qsizetype found = checker->unknownWords(editor.toPlainText()).size();
    if (found == 0) {
        Dialogs::info(parent, QStringLiteral("No spelling errors found."));
        return;
    }
    {
        // The inner scope destroys the dialog before the recount and the closing message. The
        // checker is shared, so it is still there for the second count.
        SpellCheckDialog dialog(editor, checker, parent);
        dialog.exec();
    }
    // Fixed are the errors that are gone: a word changed into another unknown word, or an
    // ignored one, is still an error.
    const qsizetype left = checker->unknownWords(editor.toPlainText()).size();
    // Replacing one word with several unknown ones can raise the count: 3 found and 4 left would
    // give -1, which is shown as 0.
    Dialogs::info(parent, QStringLiteral("Spell Check completed having fix %1 out of %2 errors.")
                              .arg(std::max<qsizetype>(0, found - left))
                              .arg(found));
}

SpellCheckDialog::SpellCheckDialog(QTextEdit& editor, std::shared_ptr<SpellChecker> checker,
                                   QWidget* parent)
    : QDialog(parent)
    , m_editor(editor)
    , m_checker(std::move(checker))
{
    setObjectName(QStringLiteral("SpellCheckDialog"));
    // Reads the member because the parameter has been moved from and is null by now.
    setWindowTitle(QStringLiteral("Spelling: ") + m_checker->language());
    setModal(true);
    // The controls must exist before findNext, which writes the first word into them. The editor
    // is held by reference and has to outlive the dialog.
    buildControls();
    findNext();
}

SpellCheckDialog::~SpellCheckDialog() = default;

void SpellCheckDialog::buildControls()
{
    lblWord = new QLabel(this);
    lblWord->setObjectName(QStringLiteral("lblWord"));
    txtSentence = new QTextEdit(this);
    txtSentence->setObjectName(QStringLiteral("txtSentence"));
    txtSentence->setReadOnly(true);
    txtSentence->setFixedHeight(70);
    txtChangeTo = new QLineEdit(this);
    txtChangeTo->setObjectName(QStringLiteral("txtChangeTo"));
    lstSuggestions = new QListWidget(this);
    lstSuggestions->setObjectName(QStringLiteral("lstSuggestions"));
    // Choosing a suggestion only copies it into the text field. change() reads that field alone,
    // so a typed correction and a chosen one take the same path.
    connect(lstSuggestions, &QListWidget::currentTextChanged, txtChangeTo, &QLineEdit::setText);
    connect(lstSuggestions, &QListWidget::itemDoubleClicked, this, [this] { change(false); });

    cmdChange = button(QStringLiteral("cmdChange"), QStringLiteral("Change"), this);
    cmdChangeAll = button(QStringLiteral("cmdChangeAll"), QStringLiteral("Change All"), this);
    cmdIgnore = button(QStringLiteral("cmdIgnore"), QStringLiteral("Ignore"), this);
    cmdIgnoreAll = button(QStringLiteral("cmdIgnoreAll"), QStringLiteral("Ignore All"), this);
    cmdClose = button(QStringLiteral("cmdClose"), QStringLiteral("Close"), this);
    connect(cmdChange, &QPushButton::clicked, this, [this] { change(false); });
    connect(cmdChangeAll, &QPushButton::clicked, this, [this] { change(true); });
    connect(cmdIgnore, &QPushButton::clicked, this, [this] {
        // Passes over this one occurrence; the same spelling further on is shown again.
        m_next = m_start + m_length;
        findNext();
    });
    connect(cmdIgnoreAll, &QPushButton::clicked, this, [this] {
        // The exact spelling is remembered, so ignoring "Teh" does not cover "teh". The set lasts
        // as long as this dialog.
        m_ignored.insert(m_editor.toPlainText().mid(m_start, m_length));
        m_next = m_start + m_length;
        findNext();
    });
    // Changes are written to the document as they are made, so closing keeps them.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Not in dictionary:"), this), 0, 0);
    layout->addWidget(lblWord, 0, 1);
    layout->addWidget(txtSentence, 1, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Change to:"), this), 2, 0);
    layout->addWidget(txtChangeTo, 2, 1);
    layout->addWidget(new QLabel(QStringLiteral("Suggestions:"), this), 3, 0, 1, 2);
    layout->addWidget(lstSuggestions, 4, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* each : {cmdChange, cmdChangeAll, cmdIgnore, cmdIgnoreAll})
        buttons->addWidget(each);
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    layout->addLayout(buttons, 0, 2, 5, 1);
    resize(520, 340);
}

void SpellCheckDialog::findNext()
{
    // Line and paragraph breaks take one character here as in the document, which is why offsets
    // into this string can serve as cursor positions below.
    const QString text = m_editor.toPlainText();
    // -1 means that there is no current word; change() does nothing in that state.
    m_start = -1;
    for (const SpellChecker::Word& word : SpellChecker::words(text)) {
        if (word.start < m_next)
            continue;
        const QString spelled = text.mid(word.start, word.length);
        if (m_ignored.contains(spelled) || m_checker->isCorrect(spelled))
            continue;
        m_start = int(word.start);
        m_length = int(word.length);
        break;
    }
    if (m_start < 0) {
        accept();
        return;
    }
    const QString word = text.mid(m_start, m_length);
    lblWord->setText(word);
    txtSentence->setHtml(sentenceAround(text, m_start, m_length));
    lstSuggestions->clear();
    const QStringList suggestions = m_checker->suggestions(word);
    lstSuggestions->addItems(suggestions);
    // Has to come after the list is cleared and filled, since a change of its current item writes
    // to this field as well. Without suggestions the word itself is offered for editing by hand.
    txtChangeTo->setText(suggestions.isEmpty() ? word : suggestions.first());
    if (!suggestions.isEmpty())
        lstSuggestions->setCurrentRow(0);
    // Show the word in the editor too.
    QTextCursor shown(m_editor.document());
    shown.setPosition(m_start);
    shown.setPosition(m_start + m_length, QTextCursor::KeepAnchor);
    // Selects the word in the editor, replacing whatever the user had selected there.
    m_editor.setTextCursor(shown);
    m_editor.ensureCursorVisible();
}

void SpellCheckDialog::change(bool everywhere)
{
    if (m_start < 0)
        return;
    const QString replacement = txtChangeTo->text();
    const QString text = m_editor.toPlainText();
    const QString word = text.mid(m_start, m_length);
    if (everywhere) {
        // From the end back, so the positions still to change stay where they were.
        const QList<SpellChecker::Word> words = SpellChecker::words(text);
        for (auto it = words.crbegin(); it != words.crend(); ++it) {
            // Compares the exact spelling over the whole text, so occurrences before the current
            // one change too, even those passed over with Ignore.
            if (text.mid(it->start, it->length) != word)
                continue;
            SpellHighlighter::replaceWord(m_editor.document(), int(it->start), int(it->length),
                                          replacement);
            // Each replacement in front of the current word shifts it. With a word of 3 letters, a
            // replacement of 5 and two earlier occurrences, m_start goes from 40 to 44.
            if (it->start < m_start)
                m_start += int(replacement.size()) - m_length;
        }
    } else {
        SpellHighlighter::replaceWord(m_editor.document(), m_start, m_length, replacement);
    }
    // The search resumes behind the new text, so the replacement itself is not put to the user: a
    // word at 10 replaced by 5 characters gives 15. An empty replacement deletes the word and
    // resumes where it stood.
    m_next = m_start + int(replacement.size());
    findNext();
}

} // namespace corvane
