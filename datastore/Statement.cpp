/*
 * Forwards each call to the StatementEngine it owns, so callers use either engine in the same way.
 * The bind methods return the statement itself, so that calls can be chained. Its own addition is
 * the treatment of null text in bindText() and text().
 */
#include "datastore/Statement.h"

#include "datastore/StatementEngine.h"

namespace corvane {

Statement::Statement(std::unique_ptr<StatementEngine> engine)
    : m_engine(std::move(engine))
{
}

// Defined here because unique_ptr needs the complete StatementEngine type to delete it.
Statement::~Statement() = default;

// The source is left without an engine and must not be used again.
Statement::Statement(Statement&& other) noexcept = default;

Statement& Statement::bind(int index, const QVariant& value)
{
    m_engine->bind(index, value);
    return *this;
}

Statement& Statement::bindText(int index, const QString& value)
{
    // A null QString is stored as empty text; to store NULL, pass a null QVariant to bind().
    m_engine->bind(index, QVariant(value.isNull() ? QString(QLatin1String("")) : value));
    return *this;
}

Statement& Statement::bindUtf8(int index, std::string_view value)
{
    m_engine->bindUtf8(index, value);
    return *this;
}

Statement& Statement::bindInt(int index, long long value)
{
    m_engine->bindInt(index, value);
    return *this;
}

int Statement::parameterCount() const
{
    return m_engine->parameterCount();
}

bool Statement::step()
{
    return m_engine->step();
}

void Statement::exec()
{
    m_engine->exec();
}

void Statement::reset()
{
    m_engine->reset();
}

int Statement::columnCount() const
{
    return m_engine->columnCount();
}

QString Statement::columnName(int column) const
{
    return m_engine->columnName(column);
}

QString Statement::columnDeclaredType(int column) const
{
    return m_engine->columnDeclaredType(column);
}

QVariant Statement::value(int column) const
{
    return m_engine->value(column);
}

QString Statement::text(int column) const
{
    const std::string_view bytes = m_engine->utf8(column);
    // NULL gives a null QString and empty text an empty one; both compare equal to "".
    if (bytes.data() == nullptr)
        return QString();
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

std::string_view Statement::utf8(int column) const
{
    return m_engine->utf8(column);
}

long long Statement::integer(int column) const
{
    return m_engine->integer(column);
}

bool Statement::isNull(int column) const
{
    return m_engine->isNull(column);
}

} // namespace corvane
