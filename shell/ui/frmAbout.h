#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace corvane {

/// The About box, shown by the program itself (no desktop launcher needed): the program's
/// name and version, what it does, and buttons to the licence and the support window.
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit frmAbout(QWidget* parent = nullptr);

    QLabel* lblVersion = nullptr;
    QPushButton* cmdLicense = nullptr;
    QPushButton* cmdSupport = nullptr;
    QPushButton* cmdOK = nullptr;

signals:
    /// The user asked for the licence text or the support window; the opener shows it.
    void licenseWanted();
    void supportWanted();
};

} // namespace corvane
