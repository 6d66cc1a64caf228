#pragma once

#include "delivery/SendEngine.h"
#include "delivery/SmtpLogLines.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace corvane {

/// The broadcast status window: shows the entry it was opened on, sends it through the send
/// engine with Start, Stop and Exit, and shows the members sent, the delivery log and the
/// progress. It refuses to close while it is sending. SendMode::Continue goes on after the
/// addresses already recorded; FromFirst begins with the first member.
class frmBroadStatus : public QDialog
{
    Q_OBJECT
public:
    explicit frmBroadStatus(const EntryKey& entry, SendMode mode = SendMode::FromFirst,
                            QWidget* parent = nullptr);
    ~frmBroadStatus() override;

    SendEngine* engine() const { return m_engine.get(); }

    QLineEdit* txtBroadGroup = nullptr;
    QLineEdit* txtList = nullptr;
    QLineEdit* txtFileName = nullptr;
    QLineEdit* txtSendTo = nullptr;
    QLineEdit* txtFrom = nullptr;
    QLineEdit* txtSubject = nullptr;
    QLineEdit* txtSender = nullptr;
    QLineEdit* txtReplyTo = nullptr;
    QLineEdit* txtStatus = nullptr;
    QListWidget* lstStatus = nullptr;
    QListWidget* lstLog = nullptr;
    QProgressBar* progress = nullptr;
    QProgressBar* progressStat = nullptr;
    QLabel* lblstatus = nullptr;
    QLineEdit* txtTotalList = nullptr;
    QLineEdit* txtSentTotal = nullptr;
    QLineEdit* txtBalTotal = nullptr;
    /// Members skipped (suppressed, invalid address, refused for good).
    QLineEdit* txtSkipped = nullptr;
    /// The countdown to the next retry of a temporary failure (hidden while none waits).
    QLabel* lblRetry = nullptr;
    QPushButton* cmdStop = nullptr;
    QPushButton* cmdSend = nullptr;
    QPushButton* cmdExit = nullptr;

    /// Adds a line to the delivery log (31 lines kept: the 30 newest and the first).
    void AddLogLine(const QString& text);
    /// Start, Stop and Exit as their buttons do.
    void Start();
    void Stop();
    void Exit();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void buildWindow();
    void loadEntry();
    void UpdateButtons();
    void showCounts();
    void connectEngine();
    void closeDown();

    EntryKey m_entry;
    SendMode m_mode;
    std::unique_ptr<SendEngine> m_engine;
    SmtpLogLines m_log;
    bool m_closedDown = false;
};

} // namespace corvane
