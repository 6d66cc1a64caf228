#include "delivery/RunRecorder.h"

#include "core/Error.h"
#include "core/LocalClock.h"
#include "delivery/DeliveryLane.h"
#include "delivery/SendClock.h"
#include "delivery/SendRecord.h"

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
    connect(m_retryTimer.get(), &ClockTimer::timeout, this, &RunRecorder::retryWaiting);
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
    lane.startRecording();
    if (tryRecord(lane, false) != Outcome::Busy)
        return;
    m_waiting.append(&lane);
    emit logLine(QStringLiteral("Waiting for the database (another program is writing to it) to "
                                "record the message to %1.")
                     .arg(lane.member().address));
    emit waitingForDatabase(lane.member().address);
    if (!m_retryTimer->isActive())
        m_retryTimer->start(RecordRetryMs);
}

void RunRecorder::retryWaiting()
{
    // Each record that goes through leaves the list before it is announced: the engine may
    // give that lane its next member at once.
    while (!m_waiting.isEmpty()) {
        if (tryRecord(*m_waiting.first(), true) == Outcome::Busy) {
            m_retryTimer->start(RecordRetryMs);
            return;
        }
    }
}

// Recorded and Failed are announced here; Busy leaves the lane Recording.
RunRecorder::Outcome RunRecorder::tryRecord(DeliveryLane& lane, bool waited)
{
    const QString address = lane.member().address;
    try {
        if (!m_record->tryRecordSent(address, m_accepted, LocalClock::now(), RecordWaitMs))
            return Outcome::Busy;
    } catch (const Error& error) {
        if (waited)
            m_waiting.removeOne(&lane);
        emit logLine(
            QStringLiteral("The message to %1 went out but could not be recorded.").arg(address));
        emit recordFailed(&lane, error.fullText());
        return Outcome::Failed;
    }
    if (waited) {
        m_waiting.removeOne(&lane);
        emit logLine(QStringLiteral("The message to %1 is recorded.").arg(address));
    }
    if (m_shared && m_record->claimWasLost()) {
        emit logLine(QStringLiteral("The message to %1 went out after its claim had passed to "
                                    "another sender (this one was held up longer than its "
                                    "lease); that member may get two copies.")
                         .arg(address));
    }
    emit recorded(&lane);
    return Outcome::Recorded;
}

} // namespace corvane
