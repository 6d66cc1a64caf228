#pragma once

#include "broadcast/EntryService.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

namespace corvane {

class ClockTimer;
class DeliveryLane;
class SendClock;
class SendRecord;

/// Records each copy a run's server accepted (SendRecord), before its lane's next copy may
/// end, and keeps the run's count of accepted copies (the TotalSent each record writes). The
/// copies accepted while the engine was busy (several connections answering at once) are
/// recorded together, on the next turn of the event loop, in one transaction when the database
/// allows it. While another program holds the database the records wait, trying again on their
/// own timer, so nothing blocks meanwhile; they are made in the order their copies were
/// accepted.
class RunRecorder : public QObject
{
    Q_OBJECT
public:
    RunRecorder(const EntryKey& entry, SendClock& clock, QObject* parent = nullptr);
    ~RunRecorder() override;

    /// The entry's record (counts of what it holds).
    SendRecord& sendRecord() { return *m_record; }
    /// A run shared with other senders records under owner's name (empty: not shared).
    void shareRun(const QString& owner);
    bool isShared() const { return m_shared; }

    /// Sets the count of accepted copies the run starts from (continuing: those recorded before).
    void setAccepted(long long count) { m_accepted = count; }
    /// One more copy was accepted; returns the new count.
    long long countAccepted() { return ++m_accepted; }

    /// The run's connections. With one, each copy is recorded as soon as it is accepted; with
    /// several, on the next turn of the event loop, with the others accepted meanwhile.
    void setConnections(int count) { m_together = count > 1; }
    /// Records the member of a lane that is Recording (until then): recorded, or
    /// recordFailed, comes now or on the next turn of the event loop (several connections),
    /// or, while the database is held, later.
    void record(DeliveryLane& lane);

signals:
    /// The lane's member is recorded.
    void recorded(DeliveryLane* lane);
    /// The lane's member went out but cannot be recorded (the log said so); text is the error
    /// to show.
    void recordFailed(DeliveryLane* lane, const QString& text);
    /// The message to address went out and its record waits for another program's write.
    void waitingForDatabase(const QString& address);
    void logLine(const QString& line);

private:
    enum class Outcome { Recorded, Busy, Failed };
    /// Records the lanes in due: all of them together, or the first one alone.
    void recordDue();
    Outcome tryRecord(const QList<DeliveryLane*>& lanes);
    void sayWaiting(DeliveryLane& lane);

    std::unique_ptr<SendRecord> m_record;
    std::unique_ptr<ClockTimer> m_retryTimer; // the next try while the database is held
    QList<DeliveryLane*> m_due;               // lanes whose record is to be made, oldest first
    QList<DeliveryLane*> m_waited;            // of them, those said to wait for the database
    bool m_turnAsked = false;                 // recordDue is queued for the next turn
    bool m_together = false;                  // several connections: records wait for a turn
    long long m_accepted = 0;
    bool m_shared = false;
};

} // namespace corvane
