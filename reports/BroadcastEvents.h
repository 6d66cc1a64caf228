#pragma once

#include "broadcast/EntryService.h"

#include <QDateTime>
#include <QString>
#include <QTimer>

#include <vector>

namespace corvane {

/// What a broadcast run did, kept for the entry's report: each copy the server accepted, each
/// member skipped, each refusal (5xx) and each retry, with its time. Events are written in
/// batches (every 64 events, a second after the first unwritten one, and when the recorder
/// ends), so the run's pace does not depend on them; a batch the database refuses is kept and
/// written with the next one. Times come from LocalClock.
class BroadcastEvents
{
public:
    explicit BroadcastEvents(const EntryKey& entry);
    ~BroadcastEvents();
    BroadcastEvents(const BroadcastEvents&) = delete;
    BroadcastEvents& operator=(const BroadcastEvents&) = delete;

    void sent(const QString& address);
    void skipped(const QString& address, const QString& reason);
    void refused(const QString& address, int reply);
    void retried(const QString& address, const QString& why);
    /// Writes what is waiting; answers false when the database refused (kept for later).
    bool flush();

    /// A return or unsubscribe request traced to a group: kind "hard", "soft", "complaint" or
    /// "unsubscribed". Written at once (inside the caller's transaction when one is open).
    static void recordReturn(const QString& group, const QString& address, const QString& kind,
                             const QDateTime& when, const QString& detail = QString());
    /// The recipient's domain as the report groups it: lower case, "" when none.
    static QString domainOf(const QString& address);

private:
    struct Event
    {
        QString address;
        QString kind;
        QString date;
        QString detail;
    };
    void add(const QString& address, const QString& kind, const QString& detail);
    /// Inserts the waiting events [first, end) in one statement.
    void insertEvents(std::size_t first, std::size_t end);

    EntryKey m_entry;
    std::vector<Event> m_waiting;
    QTimer m_timer;
};

} // namespace corvane
