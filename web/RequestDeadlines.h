#pragma once

#include <QtGlobal>

#include <functional>
#include <list>
#include <mutex>

namespace corvane {

/// The time limit of an HTTP request as a whole, from the moment its connection opened (or
/// its previous answer went out) until it has arrived in full. The HTTP library's own time-out
/// is renewed by every byte, so a client that sends one byte now and then would hold its
/// connection for ever; this limit is not. A connection over its limit is shut down, which the
/// library sees as the client's end and closes. The time spent answering a request that has
/// arrived does not count. Safe to call from any thread.
class RequestDeadlines
{
public:
    /// Milliseconds on a steady clock; only differences between two readings mean anything.
    using Clock = std::function<qint64()>;
    struct Connection; // one open connection

    RequestDeadlines(Clock clock, qint64 limitMs);
    ~RequestDeadlines();
    RequestDeadlines(const RequestDeadlines&) = delete;
    RequestDeadlines& operator=(const RequestDeadlines&) = delete;

    /// A connection on the socket descriptor opened: its first request's time starts now.
    Connection* opened(int descriptor);
    /// The connection is closing (its descriptor is still open): it is forgotten.
    void closed(Connection* connection);
    /// The connection's request has arrived in full and is being answered.
    void answering(Connection* connection);
    /// The connection's answer went out: the time of its next request starts now.
    void answered(Connection* connection);
    /// Shuts down each connection whose request is over its time; answers how many.
    int endOverdue();

private:
    Clock m_clock;
    qint64 m_limitMs;
    std::mutex m_mutex;
    std::list<Connection> m_connections;
};

} // namespace corvane
