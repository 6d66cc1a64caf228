#include "web/RequestDeadlines.h"

#include <sys/socket.h>

namespace corvane {

struct RequestDeadlines::Connection
{
    int descriptor;
    qint64 start;
    bool answering = false;
    bool ended = false;
};

RequestDeadlines::RequestDeadlines(Clock clock, qint64 limitMs)
    : m_clock(std::move(clock))
    , m_limitMs(limitMs)
{
}

RequestDeadlines::~RequestDeadlines() = default;

RequestDeadlines::Connection* RequestDeadlines::opened(int descriptor)
{
    const std::lock_guard lock(m_mutex);
    m_connections.push_back(Connection{descriptor, m_clock()});
    return &m_connections.back();
}

void RequestDeadlines::closed(Connection* connection)
{
    const std::lock_guard lock(m_mutex);
    m_connections.remove_if([connection](const Connection& c) { return &c == connection; });
}

void RequestDeadlines::answering(Connection* connection)
{
    const std::lock_guard lock(m_mutex);
    connection->answering = true;
}

void RequestDeadlines::answered(Connection* connection)
{
    const std::lock_guard lock(m_mutex);
    connection->answering = false;
    connection->start = m_clock();
}

int RequestDeadlines::endOverdue()
{
    const std::lock_guard lock(m_mutex);
    const qint64 now = m_clock();
    int ended = 0;
    for (Connection& entry : m_connections) {
        if (entry.answering || entry.ended || now - entry.start < m_limitMs)
            continue;
        // Only shut down, never closed here: the descriptor stays the library's, and it is
        // still open, as closed() is told before the library closes it (under the same lock).
        ::shutdown(entry.descriptor, SHUT_RDWR);
        entry.ended = true;
        ++ended;
    }
    return ended;
}

} // namespace corvane
