#pragma once

#include "shell/ui/listMgr_UI.h"

#include <QWidget>

#include <array>

class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace corvane {

/// The global search window: up to five addresses looked up in the ticked lists, each slot
/// showing "FOUND" or "NON", the hits listed per list, and a slot's address (or all of them)
/// deleted from every list of the database.
class frmGloSrc : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Slots = 5;

    explicit frmGloSrc(QWidget* parent = nullptr);

    /// Background colours of the result states.
    static QColor clearColor() { return QColor(243, 243, 243); }
    static QColor foundColor() { return QColor(240, 255, 248); }
    static QColor deletedColor() { return QColor(254, 250, 224); }

    QListWidget* lstList = nullptr;
    QPushButton* cmdAll = nullptr;
    std::array<QLabel*, Slots> Label3{};
    std::array<QLineEdit*, Slots> txtEmail{};
    std::array<QLineEdit*, Slots> txtResult{};
    std::array<QPushButton*, Slots> cmdDel{};
    QListWidget* lstInfo = nullptr;
    QPushButton* cmdDelAll = nullptr;
    QPushButton* cmdClear = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdSearch = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QGridLayout* buildSlots();
    void onCheckAllClicked();
    void onSearchClicked();
    void onDeleteClicked(int index);
    void onDeleteAllClicked();
    void onClearClicked();
    void checkAddressLeft(int index);
    void showResult(int index, const QString& text, const QColor& color);

    listMgr_UI m_ui;
    bool m_checking = false;
};

} // namespace corvane
