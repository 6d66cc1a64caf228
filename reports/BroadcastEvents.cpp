/*
 * Queues the events of a broadcast run in memory and writes them to the BroadcastEvent table with
 * multi-row inserts. The per-address methods all go through add(), which stamps the time and
 * either flushes a full batch or makes sure the timer is running. flush() empties the queue only
 * after the database has taken everything, so m_waiting holds just what is still unwritten.
 * recordReturn() bypasses the queue and writes its row directly.
 */
#include "reports/BroadcastEvents.h"

#include "broadcast/BroadcastSql.h"
#include "core/Error.h"
#include "core/LocalClock.h"
#include "datastore/Statement.h"

#include <QtGlobal>

#include <algorithm>

namespace corvane {
namespace {

// Also bounds the size of one statement: 64 events with 8 values each make 512 parameters.
constexpr std::size_t Batch = 64;
constexpr int FlushAfterMs = 1000;

// UTC text in one fixed layout sorts in time order, which the report relies on when it takes min,
// max and the first 16 characters of [Date].
QString utcText(const QDateTime& when)
{
    return when.toUTC().toString(Qt::ISODate);
}

const QString Insert =
    QStringLiteral("INSERT INTO BroadcastEvent (BroadGroup, List_ID, Message, EmailAdd, Domain, "
                   "Kind, [Date], Detail) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");

} // namespace

BroadcastEvents::BroadcastEvents(const EntryKey& entry)
    : m_entry(entry)
{
    m_timer.setSingleShot(true);
    // With the timer as context object the connection ends together with m_timer, so the lambda
    // does not run on a destroyed recorder.
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { flush(); });
}

// Last attempt to write: the queue and the timer end with the object, so after a failure only the
// warning remains.
BroadcastEvents::~BroadcastEvents()
{
    if (!flush())
        qWarning("The last %zu events of the broadcast could not be kept for its report.",
                 m_waiting.size());
}

QString BroadcastEvents::domainOf(const QString& address)
{
    const QString trimmed = address.trimmed();
    const qsizetype at = trimmed.lastIndexOf(QLatin1Char('@'));
    return at < 0 ? QString() : trimmed.mid(at + 1).toLower();
}

void BroadcastEvents::sent(const QString& address)
{
    add(address, QStringLiteral("sent"), QString());
}

void BroadcastEvents::skipped(const QString& address, const QString& reason)
{
    add(address, QStringLiteral("skipped"), reason);
}

void BroadcastEvents::refused(const QString& address, int reply)
{
    add(address, QStringLiteral("refused"), QString::number(reply));
}

void BroadcastEvents::retried(const QString& address, const QString& why)
{
    add(address, QStringLiteral("retried"), why);
}

void BroadcastEvents::add(const QString& address, const QString& kind, const QString& detail)
{
    // The time is taken now rather than at the insert, so an event held back by a busy database
    // keeps its own time.
    m_waiting.push_back({address.trimmed(), kind, utcText(LocalClock::now()), detail});
    // After a failed flush the queue can stay above 64, and ">=" makes each further event try
    // again. An active timer is not restarted, or a steady stream of events would keep postponing
    // the write.
    if (m_waiting.size() >= Batch)
        flush();
    else if (!m_timer.isActive())
        m_timer.start(FlushAfterMs);
}

// Insert already holds one group of placeholders, so the loop adds one for each further event: 3
// events give 24 parameters. The values must be bound in the column order of Insert.
void BroadcastEvents::insertEvents(std::size_t first, std::size_t end)
{
    QString sql = Insert;
    for (std::size_t i = first + 1; i < end; ++i)
        sql += QStringLiteral(", (?, ?, ?, ?, ?, ?, ?, ?)");
    Statement insert = BroadcastSql::prepare(sql);
    int parameter = 0;
    for (std::size_t i = first; i < end; ++i) {
        const Event& event = m_waiting[i];
        for (const QString& value : {m_entry.group, m_entry.list, m_entry.message, event.address,
                                     domainOf(event.address), event.kind, event.date, event.detail})
            insert.bindText(++parameter, value);
    }
    insert.exec();
}

bool BroadcastEvents::flush()
{
    m_timer.stop();
    if (m_waiting.empty())
        return true;
    try {
        // One statement for each batch of events: on a database server each statement is a
        // round trip. Events held back while the database was busy go in several.
        BroadcastSql::atomically([this] {
            // With 150 events waiting, the ranges are 0 to 64, 64 to 128 and 128 to 150, the end
            // being exclusive.
            for (std::size_t first = 0; first < m_waiting.size(); first += Batch)
                insertEvents(first, std::min(m_waiting.size(), first + Batch));
        });
    } catch (const Error&) {
        // Another program holds the database: the report's events wait for the next batch
        // rather than hold up the run.
        m_timer.start(FlushAfterMs);
        return false;
    }
    m_waiting.clear();
    return true;
}

// The list and message stay empty because a return is known only by its group; the report finds
// these rows by their empty List_ID.
void BroadcastEvents::recordReturn(const QString& group, const QString& address,
                                   const QString& kind, const QDateTime& when,
                                   const QString& detail)
{
    BroadcastSql::run(Insert, {group, QString(), QString(), address.trimmed(), domainOf(address),
                               kind, utcText(when), detail});
}

} // namespace corvane
