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

/// Records each copy a run's server accepted (SendRecord), before its lane takes the next
/// member, and keeps the run's count of accepted copies (the TotalSent each record writes).
/// While another program holds the database the record waits, trying again on its own timer,
/// so nothing blocks meanwhile; the records that wait are tried again in the order their copies
/// were accepted.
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

    /// Copies the server accepted in this run (continuing: with those recorded before).
    long long accepted() const { return m_accepted; }
    void setAccepted(long long count) { m_accepted = count; }
    /// One more copy was accepted; returns the new count.
    long long countAccepted() { return ++m_accepted; }

    /// Records the lane's member (the lane is Recording until then): recorded, or
    /// recordFailed, comes now or, while the database is held, later.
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
    Outcome tryRecord(DeliveryLane& lane, bool waited);
    void retryWaiting();

    std::unique_ptr<SendRecord> m_record;
    std::unique_ptr<ClockTimer> m_retryTimer; // the next try while the database is held
    QList<DeliveryLane*> m_waiting;           // lanes whose record waits, oldest first
    long long m_accepted = 0;
    bool m_shared = false;
};

} // namespace corvane
