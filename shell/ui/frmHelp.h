#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;

namespace corvane {

class LinkLabel;

/// The support window: the program's version and the support web and mail addresses from
/// proginfo. A click on an address or web label hands it to the desktop (mailto: for mail).
/// The control arrays lblurl1(0), lblurl1(2), lblemail1(0), lblemail1(1) carry the
/// objectNames "lblurl1_0", "lblurl1_2", "lblemail1_0" and "lblemail1_1".
class frmHelp : public QWidget
{
    Q_OBJECT

public:
    explicit frmHelp(QWidget* parent = nullptr);

    QPushButton* cmdInfo = nullptr;
    QFrame* picInfo = nullptr;
    QLabel* lblversion = nullptr;
    LinkLabel* lblAbout = nullptr;
    LinkLabel* lblLicense = nullptr;
    LinkLabel* lblurl1[3] = {}; // indexes 0 and 2, as the window has always numbered them
    LinkLabel* lblemail1[2] = {};

private:
    void buildPanel();
    void showProgramInfo();
};

} // namespace corvane
