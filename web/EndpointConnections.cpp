/*
 * Lends each request a database connection from a reading or a writing set. A request takes a free
 * slot, opens its connection if there is none, works on it as the calling thread's own and gives
 * the slot back. Failed opens and work that fails twice lengthen a back-off shared by both sets;
 * completed work or a successful probe clears it. One mutex guards the busy flags and the outage
 * state, while a slot's database belongs to the thread holding the slot.
 */
#include "web/EndpointConnections.h"

#include "core/Error.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/DatabaseLocation.h"

#include <algorithm>
#include <chrono>

namespace corvane {
namespace {

// The calling thread's connection is its own only while a request's work runs on it.
class ThreadConnection
{
public:
    explicit ThreadConnection(Database& database)
    {
        Connections_DB::SetThreadConnection(&database);
    }
    ~ThreadConnection() { Connections_DB::SetThreadConnection(nullptr); }
    ThreadConnection(const ThreadConnection&) = delete;
    ThreadConnection& operator=(const ThreadConnection&) = delete;
};

} // namespace

EndpointConnections::EndpointConnections(Clock clock, int lockWaitMs)
    : m_clock(std::move(clock))
    , m_lockWaitMs(lockWaitMs)
    , m_readers(Readers)
    , m_writers(Writers)
{
}

EndpointConnections::~EndpointConnections() = default;

std::optional<DatabaseUnavailable> EndpointConnections::run(Use use,
                                                            const std::function<void()>& work)
{
    Slot* slot = take(use);
    if (!slot)
        return DatabaseUnavailable{1, QStringLiteral("every database connection is busy")};
    struct GiveBack
    {
        EndpointConnections* pool;
        Slot* slot;
        ~GiveBack() { pool->give(slot); }
    } giveBack{this, slot};

    // Work can run twice, so whatever it does outside a transaction must bear repeating. The
    // second round goes through open, which may refuse because of another thread's failure.
    for (int attempt = 0;; ++attempt) {
        if (!slot->database) {
            if (auto unavailable = open(*slot))
                return unavailable;
        }
        try {
            // Unwinding destroys own before the catch block runs, so the thread no longer points
            // at the database when reset deletes it.
            const ThreadConnection own(*slot->database);
            work();
        } catch (const Error& error) {
            // Another program's lock is no fault of the connection: the request may come back.
            if (slot->database->isLockedOut(error))
                return DatabaseUnavailable{1, QStringLiteral("the database is locked: ") +
                                                  error.description()};
            // A connection in an unknown state (its server restarted, its link broken) is not
            // used again; a new one gets one more try.
            slot->database.reset();
            if (attempt > 0)
                return failed(error.description());
            continue;
        }
        succeeded();
        return std::nullopt;
    }
}

std::optional<DatabaseUnavailable> EndpointConnections::probe()
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_outOfReachSince < 0 || m_clock() < m_nextAttempt)
            return std::nullopt;
    }
    try {
        const Database database(DatabaseLocation::current());
    } catch (const Error& error) {
        return failed(error.description());
    }
    succeeded();
    return std::nullopt;
}

qint64 EndpointConnections::outageMs() const
{
    const std::lock_guard lock(m_mutex);
    // At least 1, so that an outage found in this very millisecond is not read as 0.
    return m_outOfReachSince < 0 ? 0 : std::max<qint64>(1, m_clock() - m_outOfReachSince);
}

EndpointConnections::Slot* EndpointConnections::take(Use use)
{
    std::vector<Slot>& set = use == Use::Read ? m_readers : m_writers;
    auto freeSlot = [&set]() -> Slot* {
        for (Slot& slot : set) {
            if (!slot.busy)
                return &slot;
        }
        return nullptr;
    };
    std::unique_lock lock(m_mutex);
    Slot* slot = nullptr;
    // The test runs under the lock and before any waiting, so a free slot is taken at once and by
    // one thread only; after a time-out slot is null.
    m_freed.wait_for(lock, std::chrono::milliseconds(m_lockWaitMs),
                     [&] { return (slot = freeSlot()) != nullptr; });
    if (slot)
        slot->busy = true;
    return slot;
}

void EndpointConnections::give(Slot* slot)
{
    {
        const std::lock_guard lock(m_mutex);
        slot->busy = false;
    }
    // Readers and writers wait on the same condition, so waking just one could pick a thread whose
    // set has nothing free.
    m_freed.notify_all();
}

std::optional<DatabaseUnavailable> EndpointConnections::open(Slot& slot)
{
    {
        const std::lock_guard lock(m_mutex);
        const qint64 now = m_clock();
        // The wait is rounded up to whole seconds: 1500 ms left gives 2, 1 ms left gives 1.
        if (now < m_nextAttempt)
            return DatabaseUnavailable{int((m_nextAttempt - now + 999) / 1000), m_lastReason};
    }
    // Connecting happens outside the lock, so a slow server does not keep others from taking or
    // returning slots.
    try {
        auto database = std::make_unique<Database>(DatabaseLocation::current());
        database->setLockWait(m_lockWaitMs);
        slot.database = std::move(database);
    } catch (const Error& error) {
        return failed(error.description());
    }
    return std::nullopt;
}

std::optional<DatabaseUnavailable> EndpointConnections::failed(const QString& reason)
{
    const std::lock_guard lock(m_mutex);
    const qint64 now = m_clock();
    if (m_outOfReachSince < 0)
        m_outOfReachSince = now;
    m_nextAttempt = now + m_backOffMs;
    const int retryAfter = int((m_backOffMs + 999) / 1000);
    // Successive failures wait 1, 2, 4, 8, 16 and then 30 seconds, where doubling meets the cap.
    m_backOffMs = std::min(2 * m_backOffMs, LongestBackOffMs);
    m_lastReason = reason;
    return DatabaseUnavailable{retryAfter, reason};
}

void EndpointConnections::succeeded()
{
    const std::lock_guard lock(m_mutex);
    m_outOfReachSince = -1;
    m_nextAttempt = 0;
    m_backOffMs = FirstBackOffMs;
}

} // namespace corvane
