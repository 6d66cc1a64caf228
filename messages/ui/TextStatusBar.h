#pragma once

#include <QStatusBar>

class QLabel;

namespace corvane {

class RichTextControl;

/// The status bar below an editing area: the caret's line and column and the zoom.
class TextStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit TextStatusBar(QWidget* parent = nullptr);

    /// Makes the bar follow editor (the status bar's companion handle).
    void attach(RichTextControl* editor);

    /// What the bar shows, e.g. "Line 2   Column 5   100%".
    QString text() const;

private:
    void refresh();

    RichTextControl* m_editor = nullptr;
    QLabel* m_position = nullptr;
};

} // namespace corvane
