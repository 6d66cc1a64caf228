#include "returns/ReturnsSession.h"

#include "core/Error.h"

#include <algorithm>
#include <utility>

namespace corvane {
namespace {

constexpr int FolderChanged = 40;

QString unreadable(const QString& answer)
{
    return QStringLiteral("the server cannot read it: ") + answer;
}

} // namespace

ReturnsSession::ReturnsSession(Connect connect, const QString& folder)
    : m_connect(std::move(connect))
    , m_folder(folder)
{
    open();
}

ReturnsSession::~ReturnsSession() = default;

void ReturnsSession::open()
{
    const bool again = m_imap != nullptr;
    m_imap.reset(); // a broken connection says no goodbye
    m_imap = m_connect();
    const QString validity = m_imap->select(m_folder);
    if (again && validity != m_validity)
        throw Error(FolderChanged,
                    QStringLiteral("The folder '%1' of the returns mailbox was made anew while it "
                                   "was read; run again.")
                        .arg(m_folder));
    m_validity = validity;
}

QList<MailboxMessage> ReturnsSession::fetchOnce(const QList<qint64>& uids)
{
    QList<MailboxMessage> messages;
    QList<qint64> readable;
    for (const ImapConnection::Message& message : m_imap->sizes(uids)) {
        if (!message.problem.isEmpty())
            messages << MailboxMessage{message.uid, QByteArray(), unreadable(message.problem)};
        else if (message.size > ImapConnection::MaxMessageBytes)
            messages << MailboxMessage{
                message.uid, QByteArray(),
                QStringLiteral("%1 bytes, more than the %2 MB the program reads")
                    .arg(message.size)
                    .arg(ImapConnection::MaxMessageBytes / (1024 * 1024))};
        else
            readable << message.uid;
    }
    for (ImapConnection::Message& message : m_imap->fetch(readable)) {
        if (!message.problem.isEmpty())
            messages << MailboxMessage{message.uid, QByteArray(), unreadable(message.problem)};
        else
            messages << MailboxMessage{message.uid, std::move(message.bytes), QString()};
    }
    std::sort(messages.begin(), messages.end(),
              [](const MailboxMessage& a, const MailboxMessage& b) { return a.uid < b.uid; });
    return messages;
}

QList<MailboxMessage> ReturnsSession::fetch(const QList<qint64>& uids)
{
    try {
        return fetchOnce(uids);
    } catch (const Error&) {
        if (!m_imap->isBroken())
            throw;
    }
    // The server ended the session while giving the batch: a new session takes its messages one
    // at a time, so that the one that ends it is known. A server that cannot be reached again
    // ends the run with its error.
    QList<MailboxMessage> messages;
    open();
    for (const qint64 uid : uids) {
        try {
            messages += fetchOnce({uid});
        } catch (const Error& error) {
            if (!m_imap->isBroken())
                throw;
            messages << MailboxMessage{
                uid, QByteArray(),
                QStringLiteral("the server ended the session when asked for it: %1")
                    .arg(error.description())};
            open();
        }
    }
    return messages;
}

} // namespace corvane
