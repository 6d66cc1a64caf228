#include "messages/ui/MessageMenuPanel.h"

#include "shell/ui/Icons.h"
#include "shell/ui/WindowToolbox.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace corvane::MessageMenuPanel {
namespace {

// The button's name serves both as its objectName and as the key to its icon. The row has no
// parent until build adds it to the grid.
QHBoxLayout* buttonRow(std::initializer_list<Button> buttons, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    for (const Button& button : buttons) {
        *button.control = WindowToolbox::button(QString::fromLatin1(button.name),
                                                QString::fromLatin1(button.caption), parent);
        (*button.control)->setFocusPolicy(Qt::NoFocus);
        (*button.control)->setIcon(Icons::forAction(QString::fromLatin1(button.name)));
        row->addWidget(*button.control);
    }
    // The stretch at the end keeps the buttons together at the start of the row.
    row->addStretch();
    return row;
}

} // namespace

QFrame* build(QWidget* owner, const Combos& combos, std::initializer_list<Button> upper,
              std::initializer_list<Button> lower)
{
    auto* panel = new QFrame(owner);
    panel->setObjectName(QStringLiteral("picMenu"));
    // A plain panel in the palette's colours, set off from the document by a line.
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    *combos.lblField =
        WindowToolbox::label(QStringLiteral("Select a field to insert into this message"), panel,
                             QStringLiteral("lblField"));
    *combos.lblPreview =
        WindowToolbox::label(QStringLiteral("Select a list to preview this message"), panel,
                             QStringLiteral("lblPreview"));
    *combos.itcField = new QComboBox(panel);
    (*combos.itcField)->setObjectName(QStringLiteral("itcField"));
    *combos.itcPreview = new QComboBox(panel);
    (*combos.itcPreview)->setObjectName(QStringLiteral("itcPreview"));
    (*combos.itcPreview)->setToolTip(QStringLiteral("Email List"));
    grid->addWidget(*combos.lblField, 0, 0);
    grid->addWidget(*combos.itcField, 1, 0);
    grid->addWidget(*combos.lblPreview, 0, 1);
    grid->addWidget(*combos.itcPreview, 1, 1);
    grid->addLayout(buttonRow(upper, panel), 2, 0, 1, 2);
    grid->addLayout(buttonRow(lower, panel), 3, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    return panel;
}

} // namespace corvane::MessageMenuPanel
