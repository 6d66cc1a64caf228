#pragma once

#include <QWidget>

namespace corvane {

class RichTextControl;

/// The ruler above an editing area: inch marks from the left edge of the text, following
/// the editor's horizontal scrolling.
class TextRuler : public QWidget
{
    Q_OBJECT
public:
    explicit TextRuler(QWidget* parent = nullptr);

    /// Makes the ruler follow editor (the ruler's companion handle).
    void attach(RichTextControl* editor);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RichTextControl* m_editor = nullptr;
};

} // namespace corvane
