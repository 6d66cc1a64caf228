#pragma once

#include "run/ReceivedCopy.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWebEngineView;

namespace corvane {

class ReceivedPage;
class RemoteContentFilter;

/// "Preview as received": one member's copy as a mail program shows it — the exact HTML part
/// laid out by a browser engine at a desktop's width (640 px) or a phone's (375 px), light or
/// dark — beside its text part. Remote content stays unloaded until the reader asks; links
/// open in the user's browser.
class frmReceivedPreview : public QDialog
{
    Q_OBJECT
public:
    static constexpr int DesktopWidth = 640;
    static constexpr int PhoneWidth = 375;

    explicit frmReceivedPreview(const ReceivedCopy& copy, const QString& caption,
                                QWidget* parent = nullptr);
    ~frmReceivedPreview() override;

    /// The HTML given to the engine: the copy's HTML part with its cid: pictures named by
    /// their files, and in dark mode the colours turned as mail programs turn them.
    QString shownHtml() const;
    RemoteContentFilter& remoteFilter() const { return *m_filter; }

    QLabel* lblMember = nullptr;
    QRadioButton* optDesktop = nullptr;
    QRadioButton* optPhone = nullptr;
    QCheckBox* chkDark = nullptr;
    QPushButton* cmdRemote = nullptr;
    QWebEngineView* webHtml = nullptr;
    QPlainTextEdit* txtText = nullptr;
    QPushButton* cmdClose = nullptr;

signals:
    /// The engine has laid the copy out (again).
    void shown(bool ok);

private:
    void showCopy();
    void fitWidth();

    ReceivedCopy m_copy;
    RemoteContentFilter* m_filter = nullptr;
    ReceivedPage* m_page = nullptr;
};

} // namespace corvane
