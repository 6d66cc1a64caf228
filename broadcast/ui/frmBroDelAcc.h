#pragma once

#include "broadcast/SendingOptions.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace corvane {

/// The four-page delivery account wizard: creates an account, or shows and updates one (view
/// mode, gMode "viewdelacc"); its last page holds the global sending options, which every
/// "OK" saves. In replace mode (gMode "newacc") the new account goes to the entry in hand.
class frmBroDelAcc : public QDialog
{
    Q_OBJECT
public:
    explicit frmBroDelAcc(QWidget* parent = nullptr);

    /// The add-message flow: page 4 offers "Next >>" (on to the message header) instead of
    /// "OK"; the replace flow the other way round.
    void setAddMessageFlow(bool addMessage);
    /// The page shown, 1 to 4.
    int page() const;
    bool viewMode() const { return m_viewMode; }

    QStackedWidget* pages = nullptr;
    // Page 1
    QLineEdit* txtName = nullptr;
    QLineEdit* txtDesc = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdNext = nullptr;
    // Page 2
    QLineEdit* txtFrom = nullptr;
    QLineEdit* txtReply = nullptr;
    QPushButton* cmdBack = nullptr;
    QPushButton* cmdCancel2 = nullptr;
    QPushButton* cmdNext2 = nullptr;
    // Page 3
    QLineEdit* txtSMTP = nullptr;
    QCheckBox* chkAuthen = nullptr;
    QLineEdit* txtUser = nullptr;
    QLineEdit* txtPass = nullptr;
    QPushButton* cmdBack2 = nullptr;
    QPushButton* cmdCancel3 = nullptr;
    QPushButton* cmdNext3 = nullptr;
    // Page 4
    QLineEdit* txtSMTPPort = nullptr;
    QLineEdit* txtTimeOut = nullptr;
    QLineEdit* txtBlock = nullptr;
    QLineEdit* txtBlockSecs = nullptr;
    QLineEdit* txtDelay = nullptr;
    QCheckBox* chkBlockOp = nullptr;
    QCheckBox* chkDelayOp = nullptr;
    QCheckBox* chkTimeDelay = nullptr;
    QPushButton* cmdBack3 = nullptr;
    QPushButton* cmdCancel4 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdNext4 = nullptr;

public slots:
    void done(int result) override;

private:
    QWidget* buildPage1();
    QWidget* buildPage2();
    QWidget* buildPage3();
    QWidget* buildPage4();
    QWidget* pageFrame(int number, const QString& bannerText, QWidget* content,
                       const QList<QPushButton*>& buttons);
    void showPage(int page, QWidget* focus);
    void nextFromPage(int page);
    void applyAuthentication();
    void tickChanged(SendingOptionsService::Box box, bool ticked);
    void showTicks(const OptionTicks& ticks);
    OptionTicks ticks() const;
    void loadOptions();
    void loadAccount();
    bool save();
    void ok();
    void nextToHeader();
    void cancel();

    bool m_viewMode = false;
};

} // namespace corvane
