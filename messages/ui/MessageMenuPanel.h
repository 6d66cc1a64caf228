#pragma once

#include <initializer_list>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace corvane::MessageMenuPanel {

/// One button of the panel: where the window keeps it, its objectName and caption.
struct Button
{
    QPushButton** control;
    const char* name;
    const char* caption;
};

/// The controls every message editor's panel holds: the field combo with its label, the
/// preview-list combo with its label.
struct Combos
{
    QLabel** lblField;
    QLabel** lblPreview;
    QComboBox** itcField;
    QComboBox** itcPreview;
};

/// The dark-blue panel above a message editor: the field and preview-list combos side by side,
/// then two rows of buttons. Buttons never take the focus, so the caret and selection of the
/// message stay where they are while a button is used.
QFrame* build(QWidget* owner, const Combos& combos, std::initializer_list<Button> upper,
              std::initializer_list<Button> lower);

} // namespace corvane::MessageMenuPanel
