#pragma once

#include <QToolBar>

class QActionGroup;
class QComboBox;
class QFontComboBox;
class QTextCharFormat;

namespace corvane {

class RichTextControl;

/// The formatting bar above an HTML editing area: font, size, bold, italic, underline,
/// strike-through, alignment, bullet and numbered lists and the text colour. It applies to
/// the selection (or what is typed next) and shows the settings at the caret.
class FormatBar : public QToolBar
{
    Q_OBJECT

public:
    explicit FormatBar(QWidget* parent = nullptr);

    /// Makes the bar drive and follow editor (the button bar's companion handle).
    void attach(RichTextControl* editor);

    QFontComboBox* cboFont = nullptr;
    QComboBox* cboSize = nullptr;
    QAction* actBold = nullptr;
    QAction* actItalic = nullptr;
    QAction* actUnderline = nullptr;
    QAction* actStrike = nullptr;
    QAction* actAlignLeft = nullptr;
    QAction* actAlignCenter = nullptr;
    QAction* actAlignRight = nullptr;
    QAction* actAlignJustify = nullptr;
    QAction* actBullets = nullptr;
    QAction* actNumbers = nullptr;
    QAction* actTextColour = nullptr;

private:
    QAction* toggle(const QString& name, const QString& icon, const QString& tooltip);
    void showFormat(const QTextCharFormat& format);
    void showParagraph();
    void setList(bool numbered, bool on);

    RichTextControl* m_editor = nullptr;
    QActionGroup* m_alignment = nullptr;
};

} // namespace corvane
