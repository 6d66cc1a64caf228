/*
 * Pairs a number with a message: what() gives the description alone, fullText() puts the number
 * before it.
 */
#include "core/Error.h"

namespace corvane {

Error::Error(long long number, const QString& description)
    : std::runtime_error(description.toStdString())
    , m_number(number)
    , m_description(description)
{
}

QString Error::fullText() const
{
    return QStringLiteral("Error %1: %2").arg(m_number).arg(m_description);
}

} // namespace corvane
