#pragma once

#include "run/RunPace.h"
#include "run/SendEngine.h"
#include "run/SendEngineParts.h"

#include <QDateTime>
#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace corvane {

/// The broadcast status window: shows the entry it was opened on, sends it through the send
/// engine with Start, Stop and Exit, and shows the members sent, the delivery log (one line
/// per member, newest at the bottom), the pace of the run (copies per minute over the last
/// minute, elapsed time, time left), its state and the progress. The SMTP dialogue goes to the
/// session log file, shown on demand. It refuses to close while it is sending.
/// SendMode::Continue goes on after the addresses already recorded; FromFirst begins with the
/// first member. The engine is made with the parts given (the real transport and time by
/// default).
class frmBroadStatus : public QDialog
{
    Q_OBJECT
public:
    explicit frmBroadStatus(const EntryKey& entry, SendMode mode = SendMode::FromFirst,
                            QWidget* parent = nullptr,
                            const SendEngineParts& parts = SendEngineParts());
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
    /// Why the run stopped at a member, in full (the server's reply with it); hidden while the
    /// run has not failed.
    QLabel* lblFailure = nullptr;
    /// What the run waits for and until when, while the account's sending plan holds it back
    /// (hidden otherwise).
    QLabel* lblWaiting = nullptr;
    QPushButton* cmdStop = nullptr;
    QPushButton* cmdSend = nullptr;
    QPushButton* cmdExit = nullptr;
    /// Copies per minute over the last minute, time since the run began, time left.
    QLabel* lblRate = nullptr;
    QLabel* lblElapsed = nullptr;
    QLabel* lblTimeLeft = nullptr;
    QPushButton* cmdPreflight = nullptr; // "Check before sending"
    QPushButton* cmdSendTest = nullptr;  // "Send a test copy"
    QPushButton* cmdDialogue = nullptr;  // "Show the SMTP dialogue"

    /// The delivery log keeps this many lines (the newest).
    static constexpr int LogLines = 5000;
    /// Adds a line to the delivery log: the SMTP dialogue ("> ", "< ", "* " lines) goes to the
    /// session log file only; other lines get the time and go at the bottom, followed when the
    /// log was scrolled to its end.
    void AddLogLine(const QString& text);
    /// The clock of the pace figures and log times (the system's by default).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    /// Shows the pace figures as of the clock's now (as of the run's end once it ended).
    void refreshPace();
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
    // Freezes the pace figures at the end of a run.
    void stopPace();
    void connectPace();
    void closeDown();
    void appendLog(const QString& line);
    void showState();
    void openPreflight();
    void openSendTest();
    void openDialogue();
    QString finishText(const QDateTime& now);

    EntryKey m_entry;
    SendMode m_mode;
    SendEngineParts m_parts;
    std::unique_ptr<SendEngine> m_engine;
    bool m_closedDown = false;
    std::function<QDateTime()> m_clock = [] { return QDateTime::currentDateTime(); };
    RunPace m_pace;
    std::unique_ptr<ClockTimer> m_paceTimer; // refreshes the pace figures while a run goes
    QString m_lastReply; // the server's last reply line, for the member it answers
    bool m_waitingToRetry = false;
    bool m_followPending = false; // the log moves to its newest line once events are handled
};

} // namespace corvane
