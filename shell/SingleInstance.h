#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace corvane {

/// Keeps one running copy of the desktop program per user: the first copy listens on a local
/// socket named after the user (and the application folder); a later start connects to it,
/// asks it to come to the front and is told to end. The socket is reachable by its owner
/// only.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    /// key: the socket's name; defaultKey() when empty.
    explicit SingleInstance(const QString& key = QString(), QObject* parent = nullptr);
    ~SingleInstance() override;

    /// The socket name for the current user and application folder.
    static QString defaultKey();

    /// True when this is the first copy (it now listens and emits raiseRequested when a later
    /// copy starts); false when a running copy answered and was asked to come to the front.
    /// Waits at most waitMs for the running copy's answer.
    bool start(int waitMs = 3000);

    QString key() const { return m_key; }

signals:
    /// A later start of the program asked this copy to bring its window to the front.
    void raiseRequested();

private:
    bool askRunningCopy(int waitMs);
    bool listen();
    void acceptConnection();

    QString m_key;
    QLocalServer* m_server = nullptr;
};

} // namespace corvane
