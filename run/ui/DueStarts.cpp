#include "run/ui/DueStarts.h"

#include "broadcast/EntrySchedule.h"
#include "core/Error.h"
#include "run/ui/frmBroadStatus.h"
#include "shell/ui/mdiList.h"

#include <QCoreApplication>
#include <QSysInfo>
#include <QUuid>

namespace corvane {
namespace {

// How often the program looks for due entries, and how soon after it starts.
constexpr int LookEveryMs = 60 * 1000;
constexpr int FirstLookMs = 5 * 1000;
// A window's run is the program's for a day before another program may take the entry up; a
// failed one is tried again after an hour.
constexpr int ClaimHours = 24;
constexpr int RetryFailedSeconds = 3600;

} // namespace

DueStarts::DueStarts(QWidget* parent)
    : QObject(parent)
    , m_parent(parent)
    , m_owner(QStringLiteral("%1:%2:desktop:%3")
                  .arg(QSysInfo::machineHostName())
                  .arg(QCoreApplication::applicationPid())
                  .arg(QUuid::createUuid().toString(QUuid::WithoutBraces)))
{
    m_timer.setInterval(LookEveryMs);
    connect(&m_timer, &QTimer::timeout, this, &DueStarts::check);
    QTimer::singleShot(FirstLookMs, this, [this] {
        check();
        m_timer.start();
    });
}

void DueStarts::check()
{
    QList<EntryKey> due;
    try {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        due = EntrySchedule::claimDue(now, m_owner, now.addSecs(ClaimHours * 3600));
    } catch (const Error& error) {
        qWarning("The scheduled entries could not be read: %s", qUtf8Printable(error.fullText()));
        return;
    }
    for (const EntryKey& key : due) {
        auto* window = new frmBroadStatus(key, SendMode::Continue, m_parent);
        window->setAttribute(Qt::WA_DeleteOnClose);
        watch(window, key);
        window->show();
        window->Start();
        emit started(window);
    }
}

// The entry is done when its run completes or the user stops it.
void DueStarts::watch(frmBroadStatus* window, const EntryKey& key)
{
    SendEngine* engine = window->engine();
    if (!engine)
        return;
    connect(engine, &SendEngine::runningChanged, this, [engine, key](bool running) {
        if (running)
            return;
        try {
            if (engine->state() == SendState::Failed)
                EntrySchedule::releaseUntil(
                    key, QDateTime::currentDateTimeUtc().addSecs(RetryFailedSeconds));
            else
                EntrySchedule::markDone(key);
        } catch (const Error& error) {
            qWarning("The scheduled entry could not be marked: %s",
                     qUtf8Printable(error.fullText()));
        }
    });
}

void registerDueStarts(mdiList& main)
{
    new DueStarts(&main);
}

} // namespace corvane
