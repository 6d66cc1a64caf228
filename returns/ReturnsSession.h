#pragma once

#include "transport/ImapConnection.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace corvane {

/// One message of the returns mailbox as a run reads it: its bytes, or why it is set aside
/// (too large to read, or the server cannot give it).
struct MailboxMessage
{
    qint64 uid = 0;
    QByteArray bytes;
    QString setAside; // the reason; empty for a message read
};

/// The returns run's session with its mailbox folder: logged in and the folder selected. Reads
/// batches of messages so that no single message can stop a run for good: a message over
/// ImapConnection::MaxMessageBytes is never fetched (its size is asked first), one the server
/// refuses or cannot send is set aside with the reason, and when the server ends the session
/// while giving a batch (as Dovecot does for a message it cannot open), a new session takes the
/// batch's messages one at a time and sets aside the one that ends it again.
class ReturnsSession
{
public:
    /// Makes a logged-in connection (again after the server ended one).
    using Connect = std::function<std::unique_ptr<ImapConnection>()>;

    /// Connects, logs in and selects the folder. Throws corvane::Error as ImapConnection does.
    ReturnsSession(Connect connect, const QString& folder);
    ~ReturnsSession();

    /// The folder's UIDVALIDITY ("" when the server gives none).
    QString validity() const { return m_validity; }
    /// The connection of the session now (a new one after the server ended one).
    ImapConnection& imap() { return *m_imap; }
    /// The messages of those UIDs in ascending order, unread; a message that is gone is not
    /// listed. Throws corvane::Error when the mailbox cannot be read at all, or its folder
    /// changed its UIDVALIDITY in a new session.
    QList<MailboxMessage> fetch(const QList<qint64>& uids);

private:
    void open();
    QList<MailboxMessage> fetchOnce(const QList<qint64>& uids);

    Connect m_connect;
    QString m_folder;
    QString m_validity;
    std::unique_ptr<ImapConnection> m_imap;
};

} // namespace corvane
