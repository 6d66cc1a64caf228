/*
 * Links a row of formatting controls to a rich text editor in both directions. The constructor
 * only builds the controls; they change no text until attach() stores the editor and makes the
 * connections. From then on a user's choice changes the text at the cursor, while the editor's
 * signals call showFormat() and showParagraph() to set the controls from the text. The two
 * directions do not loop, because the editing side listens to textActivated and triggered, which
 * setting a control from code does not emit.
 */
#include "messages/ui/FormatBar.h"

#include "messages/ui/ImageAndColour.h"
#include "messages/ui/RichTextControl.h"
#include "shell/ui/Icons.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QIcon>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>

namespace corvane {
FormatBar::FormatBar(QWidget* parent)
    : QToolBar(parent)
{
    setObjectName(QStringLiteral("butbar"));
    setMovable(false);
    setIconSize(QSize(16, 16));
    cboFont = new QFontComboBox(this);
    cboFont->setObjectName(QStringLiteral("cboFont"));
    addWidget(cboFont);
    cboSize = new QComboBox(this);
    cboSize->setObjectName(QStringLiteral("cboSize"));
    cboSize->setEditable(true);
    for (const int size : QFontDatabase::standardSizes())
        cboSize->addItem(QString::number(size));
    addWidget(cboSize);
    addSeparator();
    actBold = toggle(QStringLiteral("actBold"), QStringLiteral("format-text-bold"),
                     QStringLiteral("Bold"));
    actItalic = toggle(QStringLiteral("actItalic"), QStringLiteral("format-text-italic"),
                       QStringLiteral("Italic"));
    actUnderline = toggle(QStringLiteral("actUnderline"), QStringLiteral("format-text-underline"),
                          QStringLiteral("Underline"));
    actStrike = toggle(QStringLiteral("actStrike"), QStringLiteral("format-text-strikethrough"),
                       QStringLiteral("Strike"));
    addSeparator();
    // An action group is exclusive by default, so checking one alignment unchecks the others.
    // Bullets and Numbering stay outside it, because both may be off.
    m_alignment = new QActionGroup(this);
    actAlignLeft = toggle(QStringLiteral("actAlignLeft"), QStringLiteral("format-justify-left"),
                          QStringLiteral("Align Left"));
    actAlignCenter = toggle(QStringLiteral("actAlignCenter"),
                            QStringLiteral("format-justify-center"), QStringLiteral("Center"));
    actAlignRight = toggle(QStringLiteral("actAlignRight"), QStringLiteral("format-justify-right"),
                           QStringLiteral("Align Right"));
    actAlignJustify = toggle(QStringLiteral("actAlignJustify"),
                             QStringLiteral("format-justify-fill"), QStringLiteral("Justify"));
    for (QAction* action : {actAlignLeft, actAlignCenter, actAlignRight, actAlignJustify})
        m_alignment->addAction(action);
    addSeparator();
    actBullets = toggle(QStringLiteral("actBullets"), QStringLiteral("format-list-unordered"),
                        QStringLiteral("Bullets"));
    actNumbers = toggle(QStringLiteral("actNumbers"), QStringLiteral("format-list-ordered"),
                        QStringLiteral("Numbering"));
    addSeparator();
    actTextColour =
        addAction(Icons::named(QStringLiteral("format-text-color")), QStringLiteral("Text Colour"));
    actTextColour->setObjectName(QStringLiteral("actTextColour"));
}

QAction* FormatBar::toggle(const QString& name, const QString& icon, const QString& tooltip)
{
    QAction* action = addAction(Icons::named(icon), tooltip);
    action->setObjectName(name);
    action->setToolTip(tooltip);
    action->setCheckable(true);
    return action;
}

void FormatBar::attach(RichTextControl* editor)
{
    m_editor = editor;
    // A choice made in the box sends the typing back to the text; leaving the box with Tab
    // (which also takes what was typed in it) goes on to the next control.
    const auto backToText = [editor](QComboBox* box) {
        if (box->hasFocus())
            editor->setFocus();
    };
    connect(cboFont, &QFontComboBox::textActivated, editor,
            [this, editor, backToText](const QString& family) {
                // Only the family is set in this format, so merging it leaves the size, weight and
                // colour of the selection as they are.
                QTextCharFormat format;
                format.setFontFamilies({family});
                editor->mergeCurrentCharFormat(format);
                backToText(cboFont);
            });
    connect(cboSize, &QComboBox::textActivated, editor,
            [this, editor, backToText](const QString& size) {
                editor->setFontSize(size.toDouble());
                backToText(cboSize);
            });
    connect(actBold, &QAction::triggered, editor, &RichTextControl::setFontBold);
    connect(actItalic, &QAction::triggered, editor, &RichTextControl::setFontItalic);
    connect(actUnderline, &QAction::triggered, editor, &RichTextControl::setFontUnderline);
    connect(actStrike, &QAction::triggered, editor, &RichTextControl::setFontStrikethru);
    const QList<QPair<QAction*, Qt::Alignment>> alignments{{actAlignLeft, Qt::AlignLeft},
                                                           {actAlignCenter, Qt::AlignHCenter},
                                                           {actAlignRight, Qt::AlignRight},
                                                           {actAlignJustify, Qt::AlignJustify}};
    for (const auto& [action, alignment] : alignments) {
        // The init-capture gives the lambda its own copy; a structured binding cannot be captured
        // by name before C++20.
        connect(action, &QAction::triggered, editor,
                [editor, alignment = alignment] { editor->setAlignment(alignment); });
    }
    connect(actBullets, &QAction::triggered, this, [this](bool on) { setList(false, on); });
    connect(actNumbers, &QAction::triggered, this, [this](bool on) { setList(true, on); });
    connect(actTextColour, &QAction::triggered, editor, [this, editor] {
        ImageAndColour::ChooseColour(*editor, this, ImageAndColour::ColourKind::Text);
    });
    connect(editor, &QTextEdit::currentCharFormatChanged, this, &FormatBar::showFormat);
    connect(editor, &QTextEdit::cursorPositionChanged, this, &FormatBar::showParagraph);
    // The signals report only later changes, so the bar is filled once from where the caret stands
    // now.
    showFormat(editor->currentCharFormat());
    showParagraph();
}

void FormatBar::setList(bool numbered, bool on)
{
    // textCursor() returns a copy, but edits through it change the document itself. The edit block
    // makes them one undo step.
    QTextCursor cursor = m_editor->textCursor();
    cursor.beginEditBlock();
    if (on) {
        cursor.createList(numbered ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
    } else if (QTextList* list = cursor.currentList()) {
        // remove() adds the list's indent to the paragraph: leaving a list of indent 1 turns 0
        // into 1, and setIndent(0) brings it back to the margin. The format must be read after
        // remove(), since one read earlier would still name the list and put the paragraph back
        // into it.
        list->remove(cursor.block());
        QTextBlockFormat plain = cursor.blockFormat();
        plain.setIndent(0);
        cursor.setBlockFormat(plain);
    }
    cursor.endEditBlock();
    // The two list buttons are not exclusive: after Numbering is clicked in a bullet list both are
    // checked until this call clears Bullets.
    showParagraph();
}

void FormatBar::showFormat(const QTextCharFormat& format)
{
    const QSignalBlocker blockFont(cboFont);
    const QSignalBlocker blockSize(cboSize);
    const QFont font = format.font();
    cboFont->setCurrentFont(font);
    // setEditText() can show a size the list does not offer, such as 10.5. The format's own size
    // serves only while no editor is attached.
    cboSize->setEditText(QString::number(m_editor ? m_editor->FontSize() : font.pointSizeF()));
    // Weights above Bold count as bold too, while DemiBold shows as not bold.
    actBold->setChecked(format.fontWeight() >= QFont::Bold);
    actItalic->setChecked(format.fontItalic());
    actUnderline->setChecked(format.fontUnderline());
    actStrike->setChecked(format.fontStrikeOut());
}

void FormatBar::showParagraph()
{
    if (!m_editor)
        return;
    const Qt::Alignment alignment = m_editor->alignment();
    // Flags are tested by bit, so others set beside them, such as AlignAbsolute, do not matter.
    // Left is what remains when none of the other three is set.
    actAlignCenter->setChecked(alignment & Qt::AlignHCenter);
    actAlignRight->setChecked(alignment & Qt::AlignRight);
    actAlignJustify->setChecked(alignment & Qt::AlignJustify);
    actAlignLeft->setChecked(!(alignment & (Qt::AlignHCenter | Qt::AlignRight | Qt::AlignJustify)));
    const QTextList* list = m_editor->textCursor().currentList();
    const QTextListFormat::Style style =
        list ? list->format().style() : QTextListFormat::ListStyleUndefined;
    // A list of any style but decimal checks Bullets, circles and squares included; outside a list
    // both buttons are off.
    actBullets->setChecked(list && style != QTextListFormat::ListDecimal);
    actNumbers->setChecked(list && style == QTextListFormat::ListDecimal);
}

} // namespace corvane
