#include "run/ui/frmBroadStatus.h"

#include "broadcast/PlanLedger.h"
#include "broadcast/PlanRules.h"
#include "broadcast/ui/frmBroDelAcc.h"
#include "broadcast/ui/frmBroadAddMsg.h"
#include "broadcast/ui/frmBroadMsg.h"
#include "broadcast/ui/frmBroadSelDelAcc.h"
#include "core/Error.h"
#include "preflight/ui/frmPreflight.h"
#include "run/ui/SmtpDialogueView.h"
#include "run/ui/frmBroadResend.h"
#include "run/ui/frmSendTest.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowToolbox.h"
#include "transport/SmtpLogLines.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace corvane {
namespace {

// The pace figures are refreshed every second while a run goes.
constexpr qint64 PaceRefreshMs = 1000;

QLineEdit* field(QWidget* parent, const QString& name, bool locked = true)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(locked);
    return edit;
}

QLabel* boldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// A counter that shows ten digits in full, whatever the window's width and the screen's scale.
QLineEdit* counter(QWidget* parent, const QString& name)
{
    QLineEdit* edit = field(parent, name);
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("9999999999")) +
                          2 * edit->fontMetrics().averageCharWidth() + 8);
    return edit;
}

// The SMTP dialogue as SmtpTranscript writes it: "> command", "< reply", "* note".
bool isDialogue(const QString& line)
{
    return line.size() >= 2 && line.at(1) == QLatin1Char(' ') &&
           (line.at(0) == QLatin1Char('>') || line.at(0) == QLatin1Char('<') ||
            line.at(0) == QLatin1Char('*'));
}

QPushButton* button(const QString& name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

frmBroadStatus::frmBroadStatus(const EntryKey& entry, SendMode mode, QWidget* parent,
                               const SendEngineParts& parts)
    : QDialog(parent)
    , m_entry(entry)
    , m_mode(mode)
    , m_parts(parts)
    // The pace and the waits of the run are read on the engine's own clock.
    , m_clock([clock = parts.clock] { return clock->wallTime().toLocalTime(); })
    , m_paceTimer(parts.clock->makeTimer())
{
    setObjectName(QStringLiteral("frmBroadStatus"));
    setWindowTitle(QStringLiteral(" Broadcast Status"));
    // A fixed dialog without a close box: the window is left only through Exit.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    buildWindow();
    loadEntry();
}

frmBroadStatus::~frmBroadStatus()
{
    closeDown();
}

void frmBroadStatus::buildWindow()
{
    auto* top = new QGroupBox(this);
    auto* grid = new QGridLayout(top);
    txtBroadGroup = field(top, QStringLiteral("txtBroadGroup"));
    txtList = field(top, QStringLiteral("txtList"));
    txtFileName = field(top, QStringLiteral("txtFileName"));
    txtSendTo = field(top, QStringLiteral("txtSendTo"), false);
    txtSendTo->setStyleSheet(QStringLiteral("background-color: #c0c0c0;"));
    txtFrom = field(top, QStringLiteral("txtFrom"));
    txtSubject = field(top, QStringLiteral("txtSubject"));
    txtSender = field(top, QStringLiteral("txtSender"));
    txtReplyTo = field(top, QStringLiteral("txtReplyTo"));
    txtStatus = field(top, QStringLiteral("txtStatus"));
    const QList<QPair<QString, QLineEdit*>> rows = {
        {QStringLiteral("Broadcast Group:"), txtBroadGroup},
        {QStringLiteral("Email List:"), txtList},
        {QStringLiteral("File Name:"), txtFileName},
        {QStringLiteral("Send To:"), txtSendTo},
        {QStringLiteral("From:"), txtFrom},
        {QStringLiteral("Subject:"), txtSubject},
        {QStringLiteral("Sender email:"), txtSender},
        {QStringLiteral("Reply To:"), txtReplyTo},
    };
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(boldLabel(rows[i].first, top), i % 4, (i / 4) * 2);
        grid->addWidget(rows[i].second, i % 4, (i / 4) * 2 + 1);
    }
    auto* statusLabel = boldLabel(QStringLiteral("Broadcast Status:"), top);
    grid->addWidget(statusLabel, 4, 0);
    grid->addWidget(txtStatus, 4, 1);

    lstStatus = new QListWidget(this);
    lstStatus->setObjectName(QStringLiteral("lstStatus"));
    lstLog = new QListWidget(this);
    lstLog->setObjectName(QStringLiteral("lstLog"));
    lstLog->setUniformItemSizes(true); // a long log lays out in constant time
    auto* lists = new QGridLayout;
    lists->addWidget(boldLabel(QStringLiteral(" Email List Status"), this), 0, 0);
    lists->addWidget(boldLabel(QStringLiteral(" Email Delivery Status"), this), 0, 1);
    lists->addWidget(lstStatus, 1, 0);
    lists->addWidget(lstLog, 1, 1);
    lists->setColumnStretch(0, 1);
    lists->setColumnStretch(1, 2);

    progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("progress"));
    progress->setValue(0);
    progressStat = new QProgressBar(this);
    progressStat->setObjectName(QStringLiteral("progressStat"));
    progressStat->setValue(0);
    lblstatus = new QLabel(QStringLiteral("Mail status in bytes"), this);
    lblstatus->setObjectName(QStringLiteral("lblstatus"));

    auto* bottom = new QGroupBox(this);
    auto* counts = new QGridLayout(bottom);
    txtTotalList = counter(bottom, QStringLiteral("txtTotalList"));
    txtSentTotal = counter(bottom, QStringLiteral("txtSentTotal"));
    txtSentTotal->setText(QStringLiteral("0"));
    txtBalTotal = counter(bottom, QStringLiteral("txtBalTotal"));
    txtBalTotal->setText(QStringLiteral("0"));
    txtSkipped = counter(bottom, QStringLiteral("txtSkipped"));
    txtSkipped->setText(QStringLiteral("0"));
    counts->addWidget(boldLabel(QStringLiteral("List records:"), bottom), 0, 0);
    counts->addWidget(txtTotalList, 0, 1);
    counts->addWidget(boldLabel(QStringLiteral("Sent:"), bottom), 0, 2);
    counts->addWidget(txtSentTotal, 0, 3);
    counts->addWidget(boldLabel(QStringLiteral("Balance unsent"), bottom), 0, 4);
    counts->addWidget(txtBalTotal, 0, 5);
    cmdStop = button(QStringLiteral("cmdStop"), QStringLiteral("Stop Sending"), bottom);
    cmdStop->setEnabled(false);
    cmdSend = button(QStringLiteral("cmdSend"), QStringLiteral("Start Sending"), bottom);
    cmdExit = button(QStringLiteral("cmdExit"), QStringLiteral("Exit"), bottom);
    counts->addWidget(boldLabel(QStringLiteral("Skipped:"), bottom), 0, 6);
    counts->addWidget(txtSkipped, 0, 7);
    counts->setColumnStretch(8, 1);
    auto* commands = new QHBoxLayout;
    cmdPreflight =
        button(QStringLiteral("cmdPreflight"), QStringLiteral("Check before sending"), bottom);
    cmdSendTest = button(QStringLiteral("cmdSendTest"), QStringLiteral("Send a test copy"), bottom);
    cmdDialogue =
        button(QStringLiteral("cmdDialogue"), QStringLiteral("Show the SMTP dialogue"), bottom);
    commands->addWidget(cmdPreflight);
    commands->addWidget(cmdSendTest);
    commands->addWidget(cmdDialogue);
    commands->addStretch();
    commands->addWidget(cmdStop);
    commands->addWidget(cmdSend);
    commands->addWidget(cmdExit);
    counts->addLayout(commands, 1, 0, 1, 9);

    auto* pace = new QHBoxLayout;
    lblRate = new QLabel(this);
    lblRate->setObjectName(QStringLiteral("lblRate"));
    lblElapsed = new QLabel(this);
    lblElapsed->setObjectName(QStringLiteral("lblElapsed"));
    lblTimeLeft = new QLabel(this);
    lblTimeLeft->setObjectName(QStringLiteral("lblTimeLeft"));
    pace->addWidget(lblRate);
    pace->addSpacing(24);
    pace->addWidget(lblElapsed);
    pace->addSpacing(24);
    pace->addWidget(lblTimeLeft);
    pace->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addLayout(lists, 1);
    layout->addWidget(progress);
    layout->addWidget(lblstatus);
    layout->addWidget(progressStat);
    lblRetry = new QLabel(this);
    lblRetry->setObjectName(QStringLiteral("lblRetry"));
    lblRetry->hide();
    layout->addWidget(lblRetry);
    // A log line is cut at the list's width; the reason a run stopped is read in full here.
    lblFailure = new QLabel(this);
    lblFailure->setObjectName(QStringLiteral("lblFailure"));
    lblFailure->setWordWrap(true);
    lblFailure->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    lblFailure->hide();
    layout->addWidget(lblFailure);
    lblWaiting = new QLabel(this);
    lblWaiting->setObjectName(QStringLiteral("lblWaiting"));
    lblWaiting->hide();
    layout->addWidget(lblWaiting);
    layout->addLayout(pace);
    layout->addWidget(bottom);
    resize(820, 600);

    connect(cmdPreflight, &QPushButton::clicked, this, &frmBroadStatus::openPreflight);
    connect(cmdSendTest, &QPushButton::clicked, this, &frmBroadStatus::openSendTest);
    connect(cmdDialogue, &QPushButton::clicked, this, &frmBroadStatus::openDialogue);
    connect(cmdSend, &QPushButton::clicked, this, &frmBroadStatus::Start);
    connect(cmdStop, &QPushButton::clicked, this, &frmBroadStatus::Stop);
    connect(cmdExit, &QPushButton::clicked, this, &frmBroadStatus::Exit);
}

void frmBroadStatus::loadEntry()
{
    m_engine = std::make_unique<SendEngine>(m_entry, m_mode, m_parts.makeTransport, *m_parts.clock);
    connectEngine();
    connectPace();
    try {
        m_engine->load();
    } catch (const Error& error) {
        Dialogs::warning(this, error.fullText());
        cmdSend->setEnabled(false);
        return;
    }
    const SendHeader& header = m_engine->header();
    txtSender->setText(header.sender);
    txtReplyTo->setText(header.replyTo);
    txtStatus->clear();
    txtBroadGroup->setText(header.group);
    txtList->setText(header.list);
    txtFileName->setText(header.fileName);
    txtFrom->setText(header.from);
    txtSubject->setText(header.subject);
    txtSendTo->setText(header.to);
    showCounts();
    refreshPace();
}

void frmBroadStatus::connectPace()
{
    SendEngine* engine = m_engine.get();
    connect(m_paceTimer.get(), &ClockTimer::timeout, this, [this] {
        m_paceTimer->start(PaceRefreshMs);
        refreshPace();
    });
    connect(engine, &SendEngine::runningChanged, this, [this](bool running) {
        if (running) {
            m_pace.start(m_clock());
            m_paceTimer->start(PaceRefreshMs);
        } else {
            stopPace();
        }
        refreshPace();
    });
    connect(engine, &SendEngine::memberSent, this, [this](const QString& address) {
        m_pace.noteSent(m_clock());
        appendLog(QStringLiteral("%1  sent  %2").arg(address, m_lastReply));
        m_lastReply.clear();
    });
    connect(engine, &SendEngine::stateChanged, this, &frmBroadStatus::showState);
    connect(engine, &SendEngine::planWaiting, this, [this] {
        showState();
        refreshPace();
    });
    connect(engine, &SendEngine::retryCountdown, this, [this](int seconds) {
        m_waitingToRetry = seconds > 0;
        showState();
    });
}

void frmBroadStatus::stopPace()
{
    m_paceTimer->stop();
    m_pace.stop(m_clock());
}

void frmBroadStatus::refreshPace()
{
    const QDateTime now = m_clock();
    if (!m_pace.isStarted()) {
        lblRate->setText(QStringLiteral("Rate: -"));
        lblElapsed->setText(QStringLiteral("Elapsed: -"));
        lblTimeLeft->setText(QStringLiteral("Time left: -"));
        return;
    }
    lblRate->setText(QStringLiteral("Rate: %1 per minute").arg(m_pace.perMinute(now)));
    lblElapsed->setText(
        QStringLiteral("Elapsed: %1").arg(RunPace::duration(m_pace.elapsedSeconds(now))));
    if (m_engine && m_engine->plan().hasLimits() && m_engine->balance() > 0) {
        lblTimeLeft->setText(finishText(now));
        return;
    }
    const std::optional<qint64> left =
        m_engine ? m_pace.secondsLeft(now, m_engine->balance()) : std::nullopt;
    lblTimeLeft->setText(
        QStringLiteral("Time left: %1").arg(left ? RunPace::duration(*left) : QStringLiteral("-")));
}

// With a sending plan the time left is mostly its waits: when the rest will have gone if each
// copy goes as soon as the plan allows, at the run's pace of the last minute.
QString frmBroadStatus::finishText(const QDateTime& now)
{
    const QDateTime utc = now.toUTC();
    PlanHistory history;
    try {
        history = PlanLedger().history(m_engine->accountName(), QString(), utc);
    } catch (const Error&) {
        return QStringLiteral("Time left: -");
    }
    const long long perMinute = m_pace.perMinute(now);
    const QDateTime finish = PlanRules::finishTime(
        m_engine->plan(), history, utc, m_engine->balance(), perMinute > 0 ? 60000 / perMinute : 0);
    const qint64 left = std::max<qint64>(0, utc.secsTo(finish));
    return QStringLiteral("Time left: %1. %2")
        .arg(RunPace::duration(left), PlanRules::finishText(m_engine->plan(), finish, utc));
}

void frmBroadStatus::showState()
{
    if (!m_engine)
        return;
    QString text;
    switch (m_engine->state()) {
    case SendState::Idle:
        break;
    case SendState::Connecting:
        text = QStringLiteral("Connecting");
        break;
    case SendState::Sending:
        text = QStringLiteral("Sending");
        break;
    case SendState::Pausing:
        text = QStringLiteral("Pausing between blocks");
        break;
    case SendState::Waiting:
        text = QStringLiteral("Waiting for the sending plan");
        break;
    case SendState::Stopping:
        text = QStringLiteral("Stopping");
        break;
    case SendState::Completed:
        text = QStringLiteral("Finished");
        break;
    case SendState::Stopped:
    case SendState::Failed:
        text = QStringLiteral("Stopped");
        break;
    }
    if (m_waitingToRetry && m_engine->isRunning())
        text = QStringLiteral("Waiting to retry");
    txtStatus->setText(text);
    const bool failed = m_engine->state() == SendState::Failed && !m_engine->failure().isEmpty();
    lblFailure->setText(failed ? QStringLiteral("Sending stopped: %1").arg(m_engine->failure())
                               : QString());
    lblFailure->setVisible(failed);
    const bool waiting = m_engine->state() == SendState::Waiting;
    lblWaiting->setVisible(waiting);
    lblWaiting->setText(waiting ? m_engine->waitingText() : QString());
}

void frmBroadStatus::openPreflight()
{
    auto* window = new frmPreflight(m_entry, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->runChecks();
}

void frmBroadStatus::openSendTest()
{
    auto* window = new frmSendTest(m_entry, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

void frmBroadStatus::openDialogue()
{
    auto* view = new SmtpDialogueView(this);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->show();
}

void frmBroadStatus::connectEngine()
{
    SendEngine* engine = m_engine.get();
    connect(engine, &SendEngine::stateChanged, this, &frmBroadStatus::UpdateButtons);
    connect(engine, &SendEngine::statusCleared, lstStatus, &QListWidget::clear);
    connect(engine, &SendEngine::memberStarted, this, [this](const QString& address) {
        auto* item = new QListWidgetItem(address);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        lstStatus->insertItem(0, item);
    });
    connect(engine, &SendEngine::memberSent, this, [this](const QString& address) {
        // With several connections the answer may be for a line a little below the top one.
        const int near = std::min(lstStatus->count(), 4 * SendingPolicy::MaxConnections);
        for (int row = 0; row < near; ++row) {
            QListWidgetItem* item = lstStatus->item(row);
            if (item->checkState() == Qt::Unchecked && item->text() == address) {
                item->setCheckState(Qt::Checked);
                break;
            }
        }
    });
    connect(engine, &SendEngine::memberSkipped, this, [this] { showCounts(); });
    connect(engine, &SendEngine::retryCountdown, this, [this](int seconds) {
        lblRetry->setVisible(seconds > 0);
        lblRetry->setText(QStringLiteral("Temporary failure: trying again in %1 s").arg(seconds));
    });
    connect(engine, &SendEngine::countsChanged, this, [this](long long done, long long total) {
        progress->setMaximum(int(std::min<long long>(total, 1 << 30)));
        progress->setValue(int(std::min<long long>(done, 1 << 30)));
        showCounts();
    });
    connect(engine, &SendEngine::logLine, this, &frmBroadStatus::AddLogLine);
    connect(engine, &SendEngine::bytesProgress, this, [this](qint64 complete, qint64 total) {
        // The byte bar scales to stay within the bar's range for messages of any size.
        const qint64 scale = total > (1 << 30) ? total / (1 << 30) + 1 : 1;
        progressStat->setMaximum(int(total / scale));
        progressStat->setValue(int(std::min(complete, total) / scale));
        lblstatus->setText(QStringLiteral("%1 bytes out of %2 bytes").arg(complete).arg(total));
    });
    connect(engine, &SendEngine::completed, this, [this] {
        // The run is over before the box says so: its figures must not go on while it is open.
        stopPace();
        refreshPace();
        Dialogs::info(this, QStringLiteral("Completed!"));
    });
    connect(engine, &SendEngine::unsupportedFile, this, [this] {
        Dialogs::critical(this, QStringLiteral("Unsupported file format."),
                          QStringLiteral("Error."));
    });
    connect(engine, &SendEngine::errorRaised, this,
            [this](const QString& text) { Dialogs::warning(this, text); });
}

void frmBroadStatus::showCounts()
{
    txtTotalList->setText(QString::number(m_engine->listCount()));
    txtSentTotal->setText(m_engine->sentTotal());
    txtBalTotal->setText(QString::number(m_engine->balance()));
    txtSkipped->setText(QString::number(m_engine->skippedThisSession()));
}

void frmBroadStatus::AddLogLine(const QString& text)
{
    const QString line = SmtpLogLines::oneLine(text);
    if (isDialogue(line)) {
        if (line.startsWith(QLatin1Char('<')))
            m_lastReply = line.mid(2).trimmed();
        return;
    }
    appendLog(line);
}

void frmBroadStatus::appendLog(const QString& line)
{
    QScrollBar* bar = lstLog->verticalScrollBar();
    const bool following = m_followPending || bar->value() == bar->maximum();
    lstLog->addItem(m_clock().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") + line);
    while (lstLog->count() > LogLines)
        delete lstLog->takeItem(0);
    // Lines come in bursts: the view moves to the end once the burst is in, not per line.
    if (following && !m_followPending) {
        m_followPending = true;
        QTimer::singleShot(0, this, [this] {
            m_followPending = false;
            lstLog->scrollToBottom();
        });
    }
}

void frmBroadStatus::UpdateButtons()
{
    // Start only at rest (idle, stopped, completed, failed): while a stop winds down the
    // message in flight, a second run cannot begin.
    const bool atRest = m_engine && m_engine->canStart();
    cmdSend->setEnabled(atRest);
    cmdExit->setEnabled(atRest);
    cmdStop->setEnabled(m_engine && m_engine->canStop());
}

void frmBroadStatus::Start()
{
    if (!m_engine || !m_engine->canStart())
        return;
    m_engine->start();
}

void frmBroadStatus::Stop()
{
    try {
        m_engine->stop();
    } catch (const Error& error) {
        Dialogs::warning(this, error.fullText());
    }
    UpdateButtons();
}

void frmBroadStatus::Exit()
{
    if (m_engine && !m_engine->canStart())
        return;
    hide();
    WindowToolbox::closeOpen<frmBroadResend>();
    WindowToolbox::closeOpen<frmBroadMsg>();
    WindowToolbox::closeOpen<frmBroDelAcc>();
    WindowToolbox::closeOpen<frmBroadSelDelAcc>();
    WindowToolbox::closeOpen<frmBroadAddMsg>();
    close();
}

void frmBroadStatus::closeDown()
{
    if (m_closedDown)
        return;
    m_closedDown = true;
    if (m_engine)
        m_engine->closeSession();
}

void frmBroadStatus::closeEvent(QCloseEvent* event)
{
    if (m_engine && m_engine->isRunning()) {
        event->ignore();
        return;
    }
    closeDown();
    event->accept();
    QDialog::closeEvent(event);
}

void frmBroadStatus::reject()
{
    // Escape must not end a run; the window is left through Exit.
    if (m_engine && m_engine->isRunning())
        return;
    QDialog::reject();
}

} // namespace corvane
