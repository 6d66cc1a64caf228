#include "messages/ui/frmInsertTable.h"

#include "messages/ui/RichTextControl.h"
#include "messages/ui/RichTextTables.h"
#include "shell/ui/WindowToolbox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <cmath>

namespace corvane {
namespace {

QComboBox* numberCombo(const QString& name, int last, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(true);
    for (int i = 1; i <= last; ++i)
        combo->addItem(QString::number(i));
    // Index 1 is the second entry, which reads 2 because the entries count from 1.
    combo->setCurrentIndex(1);
    return combo;
}

} // namespace

frmInsertTable::frmInsertTable(RichTextControl* control, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , tx(control)
{
    setObjectName(QStringLiteral("frmInsertTable"));
    setWindowTitle(QStringLiteral(" Insert Table"));
    itcRows = numberCombo(QStringLiteral("itcRows"), 100, this);
    itcColumn = numberCombo(QStringLiteral("itcColumn"), 12, this);
    cmdOK = WindowToolbox::button(QStringLiteral("cmdOK"), QStringLiteral("OK"), this);
    cmdCancel = WindowToolbox::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(WindowToolbox::label(QStringLiteral("Rows"), this), 0, 0);
    grid->addWidget(itcRows, 0, 1);
    grid->addWidget(WindowToolbox::label(QStringLiteral("Columns"), this), 1, 0);
    grid->addWidget(itcColumn, 1, 1);
    auto* buttons = WindowToolbox::buttonRow({cmdOK, cmdCancel});
    grid->addLayout(buttons, 2, 0, 1, 2);
    cmdOK->setDefault(true);
    // An editable combo keeps Enter to itself: in a size box it presses OK, as in any dialog.
    for (QComboBox* size : {itcRows, itcColumn}) {
        size->setInsertPolicy(QComboBox::NoInsert);
        connect(size->lineEdit(), &QLineEdit::returnPressed, cmdOK, &QPushButton::click);
    }
    connect(cmdOK, &QPushButton::clicked, this, &frmInsertTable::onOkClicked);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Takes leading blanks, a sign and a decimal part and ignores whatever follows: "12 rows" gives
// 12, "-3" gives -3, "2.5" gives 2, "3.5" gives 4 and "abc" gives 0.
int frmInsertTable::leadingNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?(\\d+(\\.\\d*)?|\\.\\d+)"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return 0;
    // Whole numbers round half to even, as the number conversion of the old forms did.
    return int(std::nearbyint(match.captured(0).trimmed().toDouble()));
}

void frmInsertTable::onOkClicked()
{
    // A size the control refuses leaves the document as it was.
    if (tx)
        RichTextTables::InsertTable(*tx, leadingNumber(itcRows->currentText()),
                                    leadingNumber(itcColumn->currentText()));
    accept();
}

} // namespace corvane
