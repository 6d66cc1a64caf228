#pragma once

#include <QThread>

#include <memory>

namespace corvane {

/// The one thread with its own event loop that the SMTP conversations of the program share:
/// started when the first transport asks for it, ended when the last one lets it go. A slow
/// server then never holds up the windows, and many connections cost one thread, not one each.
class TransportThread : public QThread
{
    Q_OBJECT
public:
    /// The running thread, started now when no transport holds it.
    static std::shared_ptr<TransportThread> shared();
    ~TransportThread() override;

private:
    TransportThread();
};

} // namespace corvane
