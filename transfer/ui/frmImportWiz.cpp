#include "transfer/ui/frmImportWiz.h"

#include "core/Error.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowToolbox.h"
#include "shell/ui/frmProg.h"
#include "transfer/CsvImportService.h"
#include "transfer/CsvPreview.h"
#include "transfer/ui/ImportReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace corvane {
namespace {

// Three member columns plus Data 1 to Data 10. Fields after the thirteenth are not shown in the
// grid.
constexpr int GridColumns = 13;
// In the order of the combo list in onColumnChosen, which uses one index for both.
const QStringList MemberHeaders = {"Emails", "First Name", "Last Name"};

template <typename T> T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Whole-number division that drops the remainder: 7800 gives 520, 5910 gives 394 and 2500 gives
// 166.
int twips(int value)
{
    return value / 15;
}

// The file column (from 1) chosen in a combo, or the fallback when none is.
int chosenColumn(const QComboBox* combo, int fallback)
{
    return combo->currentIndex() >= 0 ? combo->currentIndex() + 1 : fallback;
}

} // namespace

frmImportWiz::frmImportWiz(const QString& path, const QString& fileTitle, const QString& list,
                           QWidget* parent)
    : QWidget(parent)
    , m_path(path)
    , m_fileTitle(fileTitle)
    , m_list(list)
{
    setObjectName(QStringLiteral("frmImportWiz"));
    setWindowTitle(QStringLiteral(" List Import Wizard"));
    buildControls();
    // Opens at its designed size, or larger when its captions need more; the grid grows with
    // the window.
    resize(QSize(twips(7800), twips(5910)).expandedTo(sizeHint()));
    loadPreview();
}

QColor frmImportWiz::headerRowColor()
{
    return QColor(192, 255, 192);
}

void frmImportWiz::buildControls()
{
    auto* banner =
        new QLabel(QStringLiteral("Select the matching headers from the combo boxes."), this);
    itcEmail = named(new QComboBox(this), "itcEmail");
    itcFN = named(new QComboBox(this), "itcFN");
    itcLN = named(new QComboBox(this), "itcLN");
    chkRemoveHead =
        named(new QCheckBox(QStringLiteral("First line header ?"), this), "chkRemoveHead");
    itcSeparator = named(new QComboBox(this), "itcSeparator");
    // Items are added in the order of separators(), so a combo index can be used directly as an
    // index into that list, as separator() does.
    for (const CsvDialect::Separator& known : CsvDialect::separators())
        itcSeparator->addItem(known.name);
    lblEncoding = named(new QLabel(this), "lblEncoding");
    chkNameColumns =
        named(new QCheckBox(QStringLiteral("&Name the list's columns"), this), "chkNameColumns");
    chkNameColumns->setToolTip(QStringLiteral(
        "The list's Data1 to Data10 take the names of the header's columns 4 to 13"));
    chkNameColumns->setChecked(true);
    itGrid1 = named(new QTableWidget(0, GridColumns, this), "itGrid1");
    itGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QStringList headers = MemberHeaders;
    for (int i = 1; i <= 10; ++i)
        headers << QStringLiteral("Data %1").arg(i);
    // Setting all 13 labels also creates the header items. onColumnChosen uses those items without
    // a null check, so none may be left out.
    itGrid1->setHorizontalHeaderLabels(headers);
    for (int column = 0; column < 3; ++column)
        itGrid1->setColumnWidth(column, twips(2500));
    cmdOK = named(new QPushButton(QStringLiteral("OK"), this), "cmdOK");
    cmdClose = named(new QPushButton(QStringLiteral("Close"), this), "cmdClose");
    cmdOK->setDefault(true);

    auto* choices = new QGridLayout;
    const QList<QPair<QString, QComboBox*>> combos = {{QStringLiteral("Email Address"), itcEmail},
                                                      {QStringLiteral("First Name"), itcFN},
                                                      {QStringLiteral("Last Name"), itcLN}};
    for (int i = 0; i < combos.size(); ++i) {
        choices->addWidget(new QLabel(combos[i].first, this), 0, i);
        choices->addWidget(combos[i].second, 1, i);
        // activated fires for the user's choices only. fillPreview can therefore clear and refill
        // the combos without setting this off, and calls onColumnChosen once itself at the end.
        connect(combos[i].second, &QComboBox::activated, this, &frmImportWiz::onColumnChosen);
    }
    auto* separatorLabel = new QLabel(QStringLiteral("&Separator"), this);
    separatorLabel->setBuddy(itcSeparator);
    choices->addWidget(separatorLabel, 0, combos.size());
    choices->addWidget(itcSeparator, 1, combos.size());
    auto* buttons = new QHBoxLayout;
    choices->addWidget(lblEncoding, 1, combos.size() + 1);
    buttons->addWidget(chkRemoveHead);
    buttons->addWidget(chkNameColumns);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(banner);
    layout->addLayout(choices);
    layout->addWidget(itGrid1, 1);
    layout->addLayout(buttons);

    // clicked is not sent by setChecked, so loadPreview can set the box without a row being added
    // or removed.
    connect(chkRemoveHead, &QCheckBox::clicked, this, &frmImportWiz::onRemoveHeadingClicked);
    connect(itcSeparator, &QComboBox::activated, this, &frmImportWiz::onSeparatorChosen);
    connect(cmdOK, &QPushButton::clicked, this, &frmImportWiz::onOkClicked);
    connect(cmdClose, &QPushButton::clicked, this, [this] { WindowToolbox::closeWindow(this); });
}

void frmImportWiz::loadPreview()
{
    CsvPreview preview;
    try {
        preview = CsvPreview::read(m_path);
    } catch (const Error& error) {
        // The members keep their empty starting values here, and m_fileHasLines stays false.
        WindowToolbox::showError(this, error);
        cmdOK->setEnabled(false);
        // Close once the window is up; the file cannot be imported.
        QTimer::singleShot(0, this, [this] { WindowToolbox::closeWindow(this); });
        return;
    }
    m_headerLine = preview.headerLine();
    m_lines = preview.lines();
    m_fileHasLines = !m_lines.isEmpty();
    lblEncoding->setText(QStringLiteral("Encoding: %1").arg(preview.encoding()));
    const QList<CsvDialect::Separator>& known = CsvDialect::separators();
    for (int i = 0; i < known.size(); ++i) {
        // Without a match the combo stays on the first separator, which it took when its items
        // were added.
        if (known[i].character == preview.dialect().separator)
            itcSeparator->setCurrentIndex(i);
    }
    chkRemoveHead->setChecked(preview.dialect().hasHeader);
    // Naming columns needs a header line to take the names from, so this box follows the header
    // box.
    chkNameColumns->setEnabled(chkRemoveHead->isChecked());
    fillPreview();
}

char frmImportWiz::separator() const
{
    const int index = itcSeparator->currentIndex();
    const QList<CsvDialect::Separator>& known = CsvDialect::separators();
    // The comma stands in when the combo has no valid index.
    return index >= 0 && index < known.size() ? known[index].character : ',';
}

void frmImportWiz::fillPreview()
{
    itGrid1->setRowCount(0);
    // m_lines includes the header line, so a ticked box starts at 1: of six lines, five become
    // rows. Unticked, all six do.
    for (qsizetype i = chkRemoveHead->isChecked() ? 1 : 0; i < m_lines.size(); ++i)
        appendRow(itGrid1->rowCount(), m_lines[i]);
    // The column names follow the separator; the columns chosen stay chosen where they still
    // exist.
    const QStringList names =
        m_lines.isEmpty() ? QStringList() : CsvPreview::columnNamesOf(m_headerLine, separator());
    for (QComboBox* combo : {itcFN, itcLN, itcEmail}) {
        const int chosen = combo->currentIndex();
        combo->clear();
        combo->addItems(names);
        // Filling an empty combo selects its first item, so the index is set back explicitly, also
        // to -1 for no choice. With index 3 chosen, five names keep it; a separator that yields a
        // single name resets it to -1.
        combo->setCurrentIndex(chosen < names.size() ? chosen : -1);
    }
    onColumnChosen();
}

void frmImportWiz::onSeparatorChosen()
{
    fillPreview();
}

void frmImportWiz::appendRow(int row, const QString& line)
{
    // The row has to exist before setItem can place cells in it. A line with fewer than 13 fields
    // leaves the remaining cells without an item.
    itGrid1->insertRow(row);
    const QStringList parts = CsvPreview::fields(line, separator());
    for (int column = 0; column < GridColumns && column < parts.size(); ++column)
        itGrid1->setItem(row, column, new QTableWidgetItem(parts[column]));
}

void frmImportWiz::onColumnChosen()
{
    for (int column = 0; column < 3; ++column)
        itGrid1->horizontalHeaderItem(column)->setText(MemberHeaders[column]);
    const QList<QComboBox*> combos = {itcEmail, itcFN, itcLN};
    for (int i = 0; i < combos.size(); ++i) {
        const int column = combos[i]->currentIndex();
        // -1 means no choice. A file can have more columns than the grid: index 13 or above has no
        // title to change here, yet onOkClicked still passes it to the import.
        if (column < 0 || column >= GridColumns)
            continue;
        itGrid1->horizontalHeaderItem(column)->setText(MemberHeaders[i]);
    }
}

void frmImportWiz::onRemoveHeadingClicked()
{
    chkNameColumns->setEnabled(chkRemoveHead->isChecked());
    if (chkRemoveHead->isChecked()) {
        // While the box was unticked the header line was row 0, so that is the row to take out.
        if (itGrid1->rowCount() > 0)
            itGrid1->removeRow(0);
        return;
    }
    // Also when the header line was the file's only line and the grid is empty now.
    if (!m_fileHasLines)
        return;
    // Despite the method's name, row 0 puts the line at the top and moves the others down.
    appendRow(0, m_headerLine);
    for (int column = 0; column < GridColumns; ++column) {
        // A background needs an item to hold it. A header of four fields gets items in columns 0
        // to 3 only, so blank ones are added in 4 to 12 to colour the whole row.
        if (!itGrid1->item(0, column))
            itGrid1->setItem(0, column, new QTableWidgetItem);
        itGrid1->item(0, column)->setBackground(headerRowColor());
    }
}

void frmImportWiz::onOkClicked()
{
    CsvColumnMap columns;
    columns.email = chosenColumn(itcEmail, 1);
    columns.first = chosenColumn(itcFN, 2);
    columns.last = chosenColumn(itcLN, 3);
    columns.firstLineIsHeader = chkRemoveHead->isChecked();
    columns.separator = separator();
    columns.nameDataColumns = chkNameColumns->isEnabled() && chkNameColumns->isChecked();
    try {
        frmProg progress(this);
        const ImportResult result =
            CsvImportService::importCsv(m_list, m_path, columns, progress.reporter());
        Dialogs::info(this,
                      QStringLiteral("The CSV File '%1' has been successfully imported into '%2'")
                              .arg(m_fileTitle, m_list) +
                          ImportReport::text(result),
                      QStringLiteral("Success."));
        emit imported();
    } catch (const Error& error) {
        WindowToolbox::showError(this, error);
    }
    WindowToolbox::closeWindow(this);
}

} // namespace corvane
