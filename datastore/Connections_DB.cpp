#include "datastore/Connections_DB.h"

#include "core/AppFolder.h"
#include "core/DateText.h"
#include "core/Error.h"
#include "core/TextTrim.h"
#include "datastore/Database.h"
#include "datastore/DatabaseLocation.h"
#include "datastore/Statement.h"

#include "quillet/Text.h"

#include <QCoreApplication>
#include <QDateTime>

namespace corvane::Connections_DB {
namespace {

std::unique_ptr<Database> g_connection;
thread_local Database* t_connection = nullptr; // see SetThreadConnection

// The leading numeric part of a text, as a number ("" and non-numbers give 0).
double leadingNumber(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t[end] == QLatin1Char('-') || t[end] == QLatin1Char('+')))
        ++end;
    bool digits = false;
    bool point = false;
    while (end < t.size()) {
        if (t[end].isDigit()) {
            digits = true;
        } else if (t[end] == QLatin1Char('.') && !point) {
            point = true;
        } else {
            break;
        }
        ++end;
    }
    // "12.5 kg" gives 12.5 and "1.2.3" gives 1.2, as a second point ends the number. A lone sign
    // or point has no digits and gives 0.
    return digits ? t.left(end).toDouble() : 0.0;
}

QString numberText(double value)
{
    // The shortest text that reads back as the same double, with a decimal point in any locale, as
    // SQL needs.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Decides what nullIfEmpty treats as an empty date: no value, blank text or a number equal to 0.
// Text that is neither a number nor a date throws, so bad input does not turn into NULL unnoticed.
bool isZeroDate(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return false;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return true;
        // Numbers are tried before dates, so the text "0" counts as empty and "45000" does not.
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (ok)
            return number == 0.0;
        if (DateText::toDateTime(value).isValid())
            return false;
        throw Error(13, QStringLiteral("Type mismatch"));
    }
    default:
        return value.toDouble() == 0.0;
    }
}

QString dateLiteral(const QVariant& value, int kind)
{
    const QDateTime when = DateText::toDateTime(value);
    if (!when.isValid())
        throw Error(13, QStringLiteral("Type mismatch"));
    switch (kind) {
    case sqlDate:
        return QLatin1Char('\'') + when.date().toString(Qt::ISODate) + QLatin1Char('\'');
    case sqlTime:
        return QLatin1Char('\'') + when.time().toString(QStringLiteral("HH:mm:ss")) +
               QLatin1Char('\'');
    default:
        return QLatin1Char('\'') + when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
               QLatin1Char('\'');
    }
}

QString literal(const QVariant& value, int kind, bool nullIfEmpty)
{
    switch (kind) {
    case sqlDate:
    case sqlTime:
    case sqlDateTime:
        if (nullIfEmpty && isZeroDate(value))
            return QStringLiteral("NULL");
        return dateLiteral(value, kind);
    case sqlNumber: {
        // False counts as empty here, so with nullIfEmpty it becomes NULL instead of 0.
        if (value.typeId() == QMetaType::Bool) {
            if (nullIfEmpty && !value.toBool())
                return QStringLiteral("NULL");
            return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        }
        const double number = value.canConvert<double>() && value.typeId() != QMetaType::QString
                                  ? value.toDouble()
                                  : leadingNumber(value.toString());
        if (nullIfEmpty && number == 0.0)
            return QStringLiteral("NULL");
        return numberText(number);
    }
    case sqlText: {
        // Trimming comes before the test, so a text of spaces alone also becomes NULL with
        // nullIfEmpty, and '' without it.
        const QString text = trimSpaces(value.toString());
        if (nullIfEmpty && text.isEmpty())
            return QStringLiteral("NULL");
        QString escaped = text;
        // O'Brien becomes 'O''Brien'; a single quote left as it is would end the literal early.
        escaped.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + escaped + QLatin1Char('\'');
    }
    // A kind that is not exactly one enumerator, such as two joined with "|", gives an empty text.
    default:
        return QString();
    }
}

QVariant fieldValue(const ResultSet& rs, int index)
{
    const QVariant value = rs.Fields(index);
    // The column's type picks the substitute for NULL. A NULL date reads as the number 0, not as a
    // date, and a NULL yes/no stays an invalid QVariant, distinct from false.
    switch (rs.Type(index)) {
    case FieldType::Integer:
    case FieldType::Double:
    case FieldType::Date:
        return value.isNull() ? QVariant(0) : value;
    case FieldType::Boolean:
        return value.isNull() ? QVariant() : QVariant(value.toLongLong() != 0);
    default:
        return value.isNull() ? QVariant(QString()) : QVariant(trimSpaces(value.toString()));
    }
}

} // namespace

QString gDbPath()
{
    // The leading slash joins the name to the folder in databaseFile.
    return QStringLiteral("/email_list.db");
}

QString databaseFile()
{
    return AppFolder::path() + gDbPath();
}

QString databaseLocation()
{
    return DatabaseLocation::withoutPassword(DatabaseLocation::current());
}

void OpenDatabase()
{
    if (t_connection || g_connection)
        return;
    g_connection = std::make_unique<Database>(DatabaseLocation::current());
}

void CloseDatabase()
{
    g_connection.reset();
}

bool IsOpen()
{
    return g_connection != nullptr;
}

Database& gConnection()
{
    if (t_connection)
        return *t_connection;
    OpenDatabase();
    return *g_connection;
}

void SetThreadConnection(Database* connection)
{
    t_connection = connection;
}

// The parts go into the statement unchanged, so values inside where must already be literals, for
// example from SqlValue.
QString BuildSelect(const QString& table, const QString& fields, const QString& where,
                    bool distinct)
{
    QString sql = QStringLiteral("SELECT ");
    if (distinct)
        sql += QStringLiteral("DISTINCT ");
    sql += fields.isEmpty() ? QStringLiteral("*") : fields;
    sql += QStringLiteral(" FROM ") + table;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return sql;
}

std::unique_ptr<ResultSet> OpenResultSet(const QString& sql)
{
    return std::make_unique<ResultSet>(gConnection(), sql);
}

std::unique_ptr<ResultSet> ExecuteSql(const QString& text, bool batch)
{
    Database& db = gConnection();
    // Declared outside the lambda so that the rows outlive the transaction; it stays null for a
    // batch.
    std::unique_ptr<ResultSet> rows;
    db.transaction([&] {
        if (batch) {
            quillet::Text lines;
            lines.SetData(text.toStdString());
            for (const std::string& statement : lines.Lines()) {
                if (!statement.empty())
                    db.prepare(QString::fromStdString(statement)).exec();
            }
        } else {
            rows = std::make_unique<ResultSet>(db, text);
            if (QCoreApplication::instance())
                QCoreApplication::processEvents();
        }
    });
    return rows;
}

void Execute(const QString& sql)
{
    gConnection().exec(sql);
}

QVariant FieldValue(const ResultSet& rs, const QString& name)
{
    const int index = rs.FieldIndex(name);
    // An unknown field name gives "" like a failed read, so a misspelt name raises no error.
    if (index < 0)
        return QVariant(QString());
    return FieldValue(rs, index);
}

QVariant FieldValue(const ResultSet& rs, int index)
{
    try {
        return fieldValue(rs, index);
    } catch (const Error&) {
        return QVariant(QString());
    }
}

QString SqlValue(const QVariant& value, int kind, bool nullIfEmpty, bool addComma)
{
    QString result = literal(value, kind, nullIfEmpty);
    // The comma also follows NULL, so values can be strung together; the last one in a list is
    // made without addComma.
    if (addComma)
        result += QLatin1Char(',');
    return result;
}

QString Quote(const QString& text)
{
    return SqlValue(text, sqlText);
}

} // namespace corvane::Connections_DB
