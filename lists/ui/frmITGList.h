#pragma once

#include "shell/ui/listMgr_UI.h"

#include <QColor>
#include <QStringList>
#include <QWidget>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace corvane {

class MemberTableModel;
class RowMarkerHeader;

/// The list editor: the members of one list in a grid bound to the database, with Add New,
/// the Enter-key rule, the Delete key and "Delete Record", the record counter, the orange
/// marker of the current row, the search bar, sorting from the main window's "Sort" menu and
/// "Validate". The main window keeps one editor window; opening another list makes it show
/// that list. Rows are read as the grid shows them, so any list size opens at once.
class frmITGList : public QWidget
{
    Q_OBJECT

public:
    explicit frmITGList(QWidget* parent = nullptr);
    ~frmITGList() override;

    /// The list the editor shows from its next Refresh on.
    void setList(const QString& list);
    /// Purges address-less members of every list and reads the list (the one setList named)
    /// again.
    void Refresh();
    /// Refresh, then the members sorted by address.
    void sortByName();
    /// Refresh, then the members sorted by the part of the address from its "@".
    void sortByDomain();

    /// The marker colours of the row-header column, the desktop style's: its buttons' colour,
    /// and its highlight on the current row.
    static QColor markerColor();
    static QColor currentMarkerColor();
    /// The colour the row-header cell of row shows now.
    QColor rowMarker(int row) const;

    MemberTableModel* model() const { return m_model; }

    QLineEdit* txtCurrent = nullptr;
    QLineEdit* txtMax = nullptr;
    QPushButton* cmdSearch = nullptr;
    QPushButton* cmdRefesh = nullptr;
    QPushButton* cmdAddField = nullptr;
    QPushButton* cmdDel = nullptr;
    QPushButton* cmdUndo = nullptr; // brings back the last member deleted (Ctrl+Z)
    QPushButton* cmdValidate = nullptr;
    QPushButton* cmdColumns = nullptr; // names the list's data columns (frmColumns)
    QWidget* picSearch = nullptr;
    QLineEdit* txtSearch = nullptr;
    QPushButton* cmdClose = nullptr;
    QLabel* lblListName = nullptr;
    QTableView* itGrid1 = nullptr;
    QTimer* tmr = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* buildToolBar();
    void buildGrid();
    void onAddNewClicked();
    void onDeleteRecordClicked();
    /// Adds the member deleted last back to the list, as the current row.
    void undoDelete();
    void onSearchClicked();
    void onCloseSearchClicked();
    void onValidateClicked();
    void searchAsTyped();
    void enterKey();
    void showInvalid(const QString& address, int row);
    void moveTo(int row);
    void currentRowChanged(int row);
    void setCounter();
    void sortBy(int order);
    /// Reads the members (search and order as the model takes them) and makes a row current:
    /// the member current before when it is still shown, else the first row.
    void loadMembers(const QString& search, int order);
    /// False, after saying so and closing the editor, when the list shown no longer exists.
    bool listStillThere();

    QString m_list;     // the list shown
    QString m_nextList; // the list the next Refresh shows
    // The members deleted since the list was shown, the last at the back: their column values
    // after List_ID, as addMember takes them.
    std::vector<QStringList> m_deleted;
    MemberTableModel* m_model = nullptr;
    RowMarkerHeader* m_rowHeader = nullptr;
    bool m_searchShown = false;
    listMgr_UI m_ui;
};

} // namespace corvane
