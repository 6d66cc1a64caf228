#pragma once

#include "transport/MailTransport.h"

#include <memory>

namespace corvane {

class SmtpClient;
class TransportThread;

/// The mail transport of a run on the program's own SMTP client: the SmtpClient lives on the
/// shared TransportThread, so every connection of a run (and of every run at once) is served
/// by one event loop, and composing, signing and the waits on the server never hold up the
/// thread the engine and the windows live on. Operations are handed over as queued calls in
/// the order they were asked for; ConnectLog, Progress and the results come back as queued
/// signals, each result with its reply code and reason.
class SmtpTransport : public MailTransport
{
    Q_OBJECT
public:
    explicit SmtpTransport(QObject* parent = nullptr);
    /// Ends the conversation at once (what was asked for and is not answered is dropped).
    ~SmtpTransport() override;

    void setLogFile(const QString& path) override;
    void beginConnect(const SmtpServerSettings& settings) override;
    void beginSend(const MimeMessage& message) override;
    void beginHeldSend(const MimeMessage& message) override;
    void releaseHeld() override;
    /// Abandons the operations under way or waiting (they end with code 20). Any thread.
    void cancelTransfer() override;
    void closeConnection() override;
    bool isConnected() const override { return m_connected; }

    /// The thread the conversation runs on (shared by every SmtpTransport alive).
    QThread* conversationThread() const;

private:
    std::shared_ptr<TransportThread> m_thread;
    SmtpClient* m_client = nullptr; // lives on m_thread; deleted there
    bool m_connected = false;
    bool m_closedSinceConnect = false;
};

} // namespace corvane
