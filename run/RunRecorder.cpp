#include "run/RunRecorder.h"

#include "core/Error.h"
#include "core/LocalClock.h"
#include "run/DeliveryLane.h"
#include "run/SendClock.h"
#include "run/SendRecord.h"

namespace corvane {
namespace {

// Recording an accepted message waits this long for another writer at each try, so the
// window stays responsive while another program commits a long transaction.
constexpr int RecordWaitMs = 200;
constexpr int RecordRetryMs = 50;

} // namespace

RunRecorder::RunRecorder(const EntryKey& entry, SendClock& clock, QObject* parent)
    : QObject(parent)
    , m_record(std::make_unique<SendRecord>(entry))
    , m_retryTimer(clock.makeTimer())
{
    connect(m_retryTimer.get(), &ClockTimer::timeout, this, &RunRecorder::recordDue);
}

RunRecorder::~RunRecorder()
{
    m_retryTimer->stop();
}

void RunRecorder::shareRun(const QString& owner)
{
    m_record->shareRun(owner);
    m_shared = !owner.isEmpty();
}

void RunRecorder::record(DeliveryLane& lane)
{
    m_due.append(&lane);
    if (m_turnAsked || m_retryTimer->isActive())
        return;
    if (!m_together) {
        recordDue();
        return;
    }
    // Answers that came in together are recorded together, after the engine heard them all.
    m_turnAsked = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_turnAsked = false;
            recordDue();
        },
        Qt::QueuedConnection);
}

// Each record made leaves the list before it is announced: the engine may give that lane its
// next member at once.
void RunRecorder::recordDue()
{
    while (!m_due.isEmpty()) {
        const QList<DeliveryLane*> lanes =
            m_record->recordsTogether() ? m_due : QList<DeliveryLane*>{m_due.first()};
        if (tryRecord(lanes) == Outcome::Busy) {
            for (DeliveryLane* lane : m_due)
                sayWaiting(*lane);
            m_retryTimer->start(RecordRetryMs);
            return;
        }
    }
}

void RunRecorder::sayWaiting(DeliveryLane& lane)
{
    if (m_waited.contains(&lane))
        return;
    m_waited.append(&lane);
    emit logLine(QStringLiteral("Waiting for the database (another program is writing to it) to "
                                "record the message to %1.")
                     .arg(lane.member().address));
    emit waitingForDatabase(lane.member().address);
}

// Recorded and Failed are announced here, lane by lane; Busy leaves the lanes Recording.
RunRecorder::Outcome RunRecorder::tryRecord(const QList<DeliveryLane*>& lanes)
{
    QStringList addresses;
    for (DeliveryLane* lane : lanes)
        addresses << lane->member().address;
    // lanes are the first of those due, and every copy accepted is recorded or due: the count
    // as it stood when the last of lanes was accepted.
    const long long total = m_accepted - (m_due.size() - lanes.size());
    try {
        const bool recorded =
            lanes.size() == 1
                ? m_record->tryRecordSent(addresses.first(), total, LocalClock::now(), RecordWaitMs)
                : m_record->tryRecordAll(addresses, total, LocalClock::now(), RecordWaitMs);
        if (!recorded)
            return Outcome::Busy;
    } catch (const Error& error) {
        for (DeliveryLane* lane : lanes) {
            m_due.removeOne(lane);
            m_waited.removeOne(lane);
            emit logLine(QStringLiteral("The message to %1 went out but could not be recorded.")
                             .arg(lane->member().address));
            emit recordFailed(lane, error.fullText());
        }
        return Outcome::Failed;
    }
    for (DeliveryLane* lane : lanes) {
        const QString& address = lane->member().address;
        m_due.removeOne(lane);
        if (m_waited.removeOne(lane))
            emit logLine(QStringLiteral("The message to %1 is recorded.").arg(address));
        if (m_shared && m_record->claimWasLost()) {
            emit logLine(QStringLiteral("The message to %1 went out after its claim had passed "
                                        "to another sender (this one was held up longer than "
                                        "its lease); that member may get two copies.")
                             .arg(address));
        }
        emit recorded(lane);
    }
    return Outcome::Recorded;
}

} // namespace corvane
