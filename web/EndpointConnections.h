#pragma once

#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace corvane {

class Database;

/// Why a request could not reach the database, and when it is worth asking again.
struct DatabaseUnavailable
{
    int retryAfterSeconds = 1;
    QString reason; // for the log: outside text, escaped by whoever prints it
};

/// The database connections of the web endpoint's requests, a few for reading and a few for
/// writing, so that requests are answered side by side and a request that only reads never
/// waits behind one that waits for another program's write lock. Each connection is used by
/// one thread at a time, as the database layer requires.
///
/// A connection that fails is dropped and the work is tried once more on a new one (the
/// PostgreSQL server may have been restarted since); when no connection can be opened, further
/// attempts wait for a back-off that grows from one second to half a minute, and requests are
/// answered unavailable meanwhile. outageMs() says how long the database has been out of reach.
class EndpointConnections
{
public:
    enum class Use { Read, Write };
    /// Milliseconds on a steady clock; only differences between two readings mean anything.
    using Clock = std::function<qint64()>;

    static constexpr int Readers = 4;
    static constexpr int Writers = 4;
    static constexpr qint64 FirstBackOffMs = 1000;
    static constexpr qint64 LongestBackOffMs = 30 * 1000;

    /// lockWaitMs: how long a statement waits for a lock that another program holds, and how
    /// long a request waits for a free connection.
    EndpointConnections(Clock clock, int lockWaitMs);
    ~EndpointConnections();
    EndpointConnections(const EndpointConnections&) = delete;
    EndpointConnections& operator=(const EndpointConnections&) = delete;

    /// Runs work on a connection of the use, which Connections_DB::gConnection() gives on the
    /// calling thread while work runs. Nothing when work ran to its end; otherwise why the
    /// database could not do it (work's own changes are then rolled back by its transaction).
    /// Exceptions other than the database's Error go on to the caller.
    std::optional<DatabaseUnavailable> run(Use use, const std::function<void()>& work);

    /// While the database is out of reach, tries once to reach it when the back-off allows, so
    /// that its return is noticed without a request; nothing or why it is still out of reach.
    /// Called from the server's own loop, never from a request.
    std::optional<DatabaseUnavailable> probe();
    /// Milliseconds since the database was last found out of reach with no success since; 0
    /// while it answers.
    qint64 outageMs() const;

private:
    struct Slot
    {
        std::unique_ptr<Database> database;
        bool busy = false;
    };
    Slot* take(Use use);
    void give(Slot* slot);
    std::optional<DatabaseUnavailable> open(Slot& slot);
    std::optional<DatabaseUnavailable> failed(const QString& reason);
    void succeeded();

    Clock m_clock;
    int m_lockWaitMs;
    mutable std::mutex m_mutex;
    std::condition_variable m_freed;
    std::vector<Slot> m_readers;
    std::vector<Slot> m_writers;
    qint64 m_outOfReachSince = -1; // clock reading of the first failure since the last success
    qint64 m_nextAttempt = 0;      // no new connection is opened before this clock reading
    qint64 m_backOffMs = FirstBackOffMs;
    QString m_lastReason;
};

} // namespace corvane
