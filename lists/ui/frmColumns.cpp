/*
 * Edits the display names of one list's data columns. The constructor fills one box per column
 * from ColumnLabels, and OK reads the boxes back in the same order and stores them for the list
 * named at construction. Position in txtLabel is the only link between a box and its column, so
 * the two loops must keep the same order.
 */
#include "lists/ui/frmColumns.h"

#include "core/Error.h"
#include "lists/ColumnLabels.h"
#include "shell/ui/WindowToolbox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

frmColumns::frmColumns(const QString& list, QWidget* parent)
    : QWidget(parent)
    , m_list(list)
{
    setObjectName(QStringLiteral("frmColumns"));
    setWindowTitle(QStringLiteral("Column Names - %1").arg(list));
    auto* banner = WindowToolbox::label(
        QStringLiteral("Name the data columns of the list '%1'; an empty name keeps the "
                       "column's own.")
            .arg(list),
        this);
    banner->setWordWrap(true);
    auto* grid = new QGridLayout;
    const QStringList labels = ColumnLabels::of(list);
    for (int position = 1; position <= ColumnLabels::Count; ++position) {
        auto* edit = WindowToolbox::lineEdit(QStringLiteral("txtLabel%1").arg(position), this);
        // Positions run from 1 while the stored labels start at 0; value() gives an empty string
        // past the end, so a short label list just leaves boxes blank.
        edit->setText(labels.value(position - 1));
        edit->setPlaceholderText(QStringLiteral("Data%1").arg(position));
        auto* caption = WindowToolbox::label(QStringLiteral("Data&%1").arg(position % 10), this);
        // The buddy link lets the caption's mnemonic digit move focus to this box.
        caption->setBuddy(edit);
        grid->addWidget(caption, position - 1, 0);
        grid->addWidget(edit, position - 1, 1);
        txtLabel << edit;
    }
    cmdCancel = WindowToolbox::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);
    cmdOK = WindowToolbox::button(QStringLiteral("cmdOK"), QStringLiteral("OK"), this);
    cmdOK->setDefault(true);
    auto* buttons = WindowToolbox::buttonRow({cmdCancel, cmdOK});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(banner);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdCancel, &QPushButton::clicked, this, [this] { WindowToolbox::closeWindow(this); });
    connect(cmdOK, &QPushButton::clicked, this, &frmColumns::onOkClicked);
}

void frmColumns::onOkClicked()
{
    QStringList labels;
    for (const QLineEdit* edit : txtLabel)
        labels << edit->text();
    // When storing fails, the window stays open with the typed names intact, so the user can try
    // again or cancel; it closes only after a successful save.
    try {
        ColumnLabels::set(m_list, labels);
    } catch (const Error& error) {
        WindowToolbox::showError(this, error);
        return;
    }
    WindowToolbox::closeWindow(this);
}

} // namespace corvane
