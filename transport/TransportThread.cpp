#include "transport/TransportThread.h"

#include <openssl/crypto.h>

#include <mutex>

namespace corvane {
namespace {

std::mutex sharedMutex;
std::weak_ptr<TransportThread> sharedThread;

} // namespace

TransportThread::TransportThread()
{
    setObjectName(QStringLiteral("SmtpTransport"));
    // The messages are signed and the connections encrypted here, so OpenSSL keeps state for
    // this thread. Its own clean-up runs from a thread-exit handler that may still run after
    // wait() returned; freed here, on the thread itself, it is gone before wait() returns.
    connect(
        this, &QThread::finished, this, [] { OPENSSL_thread_stop(); }, Qt::DirectConnection);
}

TransportThread::~TransportThread()
{
    quit();
    wait();
}

std::shared_ptr<TransportThread> TransportThread::shared()
{
    const std::lock_guard lock(sharedMutex);
    std::shared_ptr<TransportThread> thread = sharedThread.lock();
    if (!thread) {
        thread.reset(new TransportThread());
        thread->start();
        sharedThread = thread;
    }
    return thread;
}

} // namespace corvane
