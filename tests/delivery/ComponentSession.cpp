/*
 * Maps the component-style calls onto one kept message and onto the connect and close of
 * SmtpSession, ignoring the extra int arguments.
 */
#include "ComponentSession.h"

namespace corvane::test {

int ComponentSession::OpenConnection(int)
{
    return connectTo(settings());
}

void ComponentSession::SetSenderAddress(const QString& address)
{
    // setSender takes name and address together, so each half is remembered and passed again with
    // the other, whichever is set first.
    m_senderAddress = address;
    m_message.setSender(m_senderName, m_senderAddress);
}

void ComponentSession::SetSenderName(const QString& name)
{
    m_senderName = name;
    m_message.setSender(m_senderName, m_senderAddress);
}

void ComponentSession::AddToRecipient(const QString& displayName, const QString& address, int)
{
    m_message.setRecipient(displayName, address);
}

void ComponentSession::AttachFile(const QString& path, int)
{
    m_message.addAttachment(path);
}

void ComponentSession::LoadTextBody(const QString& path)
{
    m_message.setBodyFile(path, MimeMessage::BodyFormat::PlainText);
}

void ComponentSession::ResetMessage(int)
{
    m_message.clearContent();
}

void ComponentSession::CloseConnection(int)
{
    closeConnection();
}

} // namespace corvane::test
