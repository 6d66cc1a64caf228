/*
 * Shows the format of one text table in a form and writes the edited values back on OK. The
 * constructor copies the table's current format into the boxes and m_background; until OK, changes
 * live only in those. An invalid colour in m_background means no background, a convention shared
 * by the colour buttons, showBackground and the OK handler. The table is held by plain pointer and
 * must outlive the dialog; with a null table the form opens with default values and OK merely
 * closes it.
 */
#include "messages/ui/frmTableProperties.h"

#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowToolbox.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextTable>

namespace corvane {
namespace {

QSpinBox* numberBox(const QString& name, int maximum, const QString& suffix, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(0, maximum);
    box->setSuffix(suffix);
    return box;
}

// One list supplies both caption and flag; the flag is stored as an int in the combo box's item
// data and turned back into an alignment when read.
const QList<QPair<QString, Qt::Alignment>>& alignments()
{
    static const QList<QPair<QString, Qt::Alignment>> list{
        {QStringLiteral("Left"), Qt::AlignLeft},
        {QStringLiteral("Center"), Qt::AlignHCenter},
        {QStringLiteral("Right"), Qt::AlignRight}};
    return list;
}

} // namespace

frmTableProperties::frmTableProperties(QTextTable* table, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , m_table(table)
{
    setObjectName(QStringLiteral("frmTableProperties"));
    setWindowTitle(QStringLiteral(" Table Properties"));
    txtWidth = numberBox(QStringLiteral("txtWidth"), 100, QStringLiteral(" %"), this);
    // A spin box shows this text in place of its minimum, so 0 reads "Automatic" instead of "0 %".
    txtWidth->setSpecialValueText(QStringLiteral("Automatic"));
    txtBorder = numberBox(QStringLiteral("txtBorder"), 20, QStringLiteral(" px"), this);
    txtPadding = numberBox(QStringLiteral("txtPadding"), 50, QStringLiteral(" px"), this);
    txtSpacing = numberBox(QStringLiteral("txtSpacing"), 50, QStringLiteral(" px"), this);
    itcAlign = new QComboBox(this);
    itcAlign->setObjectName(QStringLiteral("itcAlign"));
    for (const auto& [caption, alignment] : alignments())
        itcAlign->addItem(caption, int(alignment));
    cmdBackground = WindowToolbox::button(QStringLiteral("cmdBackground"),
                                          QStringLiteral("Background Colour..."), this);
    cmdNoBackground =
        WindowToolbox::button(QStringLiteral("cmdNoBackground"), QStringLiteral("None"), this);
    cmdOK = WindowToolbox::button(QStringLiteral("cmdOK"), QStringLiteral("OK"), this);
    cmdCancel = WindowToolbox::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Width"), txtWidth);
    form->addRow(QStringLiteral("Border"), txtBorder);
    form->addRow(QStringLiteral("Cell padding"), txtPadding);
    form->addRow(QStringLiteral("Cell spacing"), txtSpacing);
    form->addRow(QStringLiteral("Alignment"), itcAlign);
    auto* colour = new QHBoxLayout;
    colour->addWidget(cmdBackground);
    colour->addWidget(cmdNoBackground);
    form->addRow(QStringLiteral("Background"), colour);
    auto* buttons = WindowToolbox::buttonRow({cmdOK, cmdCancel});
    form->addRow(buttons);

    if (m_table) {
        const QTextTableFormat format = m_table->format();
        const QTextLength width = format.width();
        // Only a percentage fits this box. A variable or fixed width shows as 0, which OK writes
        // back as automatic.
        txtWidth->setValue(width.type() == QTextLength::PercentageLength ? int(width.rawValue())
                                                                         : 0);
        // Fractions are cut, so 1.5 shows as 1, and setValue limits the result to the box's range:
        // a border of 30 shows as 20.
        txtBorder->setValue(int(format.border()));
        txtPadding->setValue(int(format.cellPadding()));
        txtSpacing->setValue(int(format.cellSpacing()));
        for (int i = 0; i < itcAlign->count(); ++i) {
            // Tests for the flag rather than for equality, because the value may also carry a
            // vertical flag: centre combined with top still selects Center. When no flag matches,
            // the first entry, Left, stays current.
            if (format.alignment() & Qt::Alignment(itcAlign->itemData(i).toInt()))
                itcAlign->setCurrentIndex(i);
        }
        // Without this test a table with no background would yield the colour of a default brush,
        // which is black, and OK would then paint the table with it.
        if (format.hasProperty(QTextFormat::BackgroundBrush))
            m_background = format.background().color();
    }
    showBackground();
    connect(cmdBackground, &QPushButton::clicked, this, [this] {
        // The picker starts at the current colour, or at white when there is none. An empty answer
        // keeps the colour as it was.
        const QString picked = Dialogs::instance().pickColor(
            this, m_background.isValid() ? m_background.name() : QStringLiteral("#ffffff"));
        if (!picked.isEmpty())
            m_background = QColor(picked);
        showBackground();
    });
    connect(cmdNoBackground, &QPushButton::clicked, this, [this] {
        m_background = QColor();
        showBackground();
    });
    connect(cmdOK, &QPushButton::clicked, this, &frmTableProperties::onOkClicked);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmTableProperties::showBackground()
{
    // The button itself serves as the colour sample; an empty style sheet returns it to its normal
    // look.
    cmdBackground->setStyleSheet(m_background.isValid()
                                     ? QStringLiteral("background:%1;").arg(m_background.name())
                                     : QString());
}

void frmTableProperties::onOkClicked()
{
    if (m_table) {
        // Starts from the table's present format, so properties this form does not offer, such as
        // column widths, survive the change.
        QTextTableFormat format = m_table->format();
        format.setWidth(txtWidth->value() > 0
                            ? QTextLength(QTextLength::PercentageLength, txtWidth->value())
                            : QTextLength());
        format.setBorder(txtBorder->value());
        format.setCellPadding(txtPadding->value());
        format.setCellSpacing(txtSpacing->value());
        format.setAlignment(Qt::Alignment(itcAlign->currentData().toInt()));
        // The copied format may still hold the old background, so choosing none has to remove it
        // explicitly.
        if (m_background.isValid())
            format.setBackground(m_background);
        else
            format.clearBackground();
        // The cursor is needed only to reach the table's document and group the format change
        // there into a single undo step; it moves no text.
        QTextCursor edit = m_table->firstCursorPosition();
        edit.beginEditBlock();
        m_table->setFormat(format);
        edit.endEditBlock();
    }
    accept();
}

} // namespace corvane
