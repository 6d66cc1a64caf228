#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace corvane {

/// " List Import Wizard": previews the first lines of a CSV file, lets the user say which
/// file columns hold the address, the first name and the last name, which character separates
/// the fields and whether the first line is a header (both as the file suggests at first),
/// then imports the file into the list and says what it imported and skipped.
class frmImportWiz : public QWidget
{
    Q_OBJECT

public:
    /// path and fileTitle of the chosen file, list the target list (from the import window).
    frmImportWiz(const QString& path, const QString& fileTitle, const QString& list,
                 QWidget* parent = nullptr);

    QComboBox* itcEmail = nullptr;
    QComboBox* itcFN = nullptr;
    QComboBox* itcLN = nullptr;
    QCheckBox* chkRemoveHead = nullptr;
    QComboBox* itcSeparator = nullptr;   // the known separators, in CsvDialect's order
    QLabel* lblEncoding = nullptr;       // the encoding the file is read in
    QCheckBox* chkNameColumns = nullptr; // name the list's data columns after the header
    QTableWidget* itGrid1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdClose = nullptr;

signals:
    /// The file was imported (the window closes next).
    void imported();

public:
    /// Background of the header line when it is shown again as a row: RGB(192, 255, 192).
    static QColor headerRowColor();

private:
    void buildControls();
    void loadPreview();
    void appendRow(int row, const QString& line);
    void fillPreview();
    char separator() const;
    void onSeparatorChosen();
    void onColumnChosen();
    void onRemoveHeadingClicked();
    void onOkClicked();

    QString m_path;
    QString m_fileTitle;
    QString m_list;
    QString m_headerLine;
    QStringList m_lines;
    bool m_fileHasLines = false;
};

} // namespace corvane
