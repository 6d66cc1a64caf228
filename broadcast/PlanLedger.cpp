/*
 * Records each copy an account sends as a row of AccountSend and checks a sending plan against
 * those rows. A sender calls reserve, which checks and records in one transaction and returns a
 * token; release deletes that row again. PlanRules makes the decision, while this code supplies
 * the history it judges. Times are milliseconds since the epoch.
 */
#include "broadcast/PlanLedger.h"

#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"

#include <QUuid>

namespace corvane {
namespace {

constexpr qint64 MinuteMs = 60 * 1000;
constexpr qint64 DayMs = 24 * 60 * MinuteMs;
// Rows older than this count for no rule; they are removed as new ones come.
constexpr qint64 KeepMs = 2 * DayMs;

// Used both when a domain is stored and when one is looked up, so history can compare them with a
// plain ==.
QString lowerDomain(const QString& domain)
{
    return domain.trimmed().toLower();
}

// Joins the caller's transaction when one is open.
void atomically(Database& db, const std::function<void()>& work)
{
    if (db.inTransaction())
        work();
    else
        db.transaction(work);
}

} // namespace

// Works on the program's shared connection; the other constructor takes the database to use.
PlanLedger::PlanLedger()
    : m_db(Connections_DB::gConnection())
{
}

PlanLedger::PlanLedger(Database& db)
    : m_db(db)
{
}

// On the file every transaction takes the write lock when it begins, so senders follow one
// another already; a database server lets transactions overlap, and this lock makes the look
// at the account's copies and the record of the next one a unit.
void PlanLedger::lockAccount(const QString& account)
{
    if (!m_db.isPostgres())
        return;
    // The lock lasts until the transaction ends, so this must run inside one. lower() makes
    // spellings of an account that differ in case share a lock, and a hash collision merely makes
    // two accounts wait for each other.
    Statement lock =
        m_db.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(hashtextextended('AccountSend' "
                                    "|| chr(10) || lower(?1), 0))"));
    lock.bindText(1, account);
    lock.step();
}

// Returns the account's send times of the last 24 hours, oldest first, and those of the last
// minute to the given domain. Both windows leave out their start: a copy exactly 60000 ms old no
// longer counts for the domain. An empty domain leaves domainSent empty.
PlanHistory PlanLedger::history(const QString& account, const QString& domain, const QDateTime& now)
{
    const qint64 at = now.toMSecsSinceEpoch();
    const QString wanted = lowerDomain(domain);
    Statement rows =
        m_db.prepare(QStringLiteral("SELECT SentAt, Domain FROM AccountSend WHERE "
                                    "BroadAccount=?1 AND SentAt > ?2 ORDER BY SentAt"));
    rows.bindText(1, account).bindInt(2, at - DayMs);
    PlanHistory history;
    while (rows.step()) {
        const qint64 sentAt = rows.integer(0);
        if (sentAt > at)
            continue; // recorded by a sender whose clock is ahead: not yet counted
        history.sent.push_back(sentAt);
        if (!wanted.isEmpty() && sentAt > at - MinuteMs && rows.text(1) == wanted)
            history.domainSent.push_back(sentAt);
    }
    return history;
}

// Stores the copy under a fresh token and then prunes this account's rows older than two days,
// well outside the one-day window that history reads. Callers wrap it in atomically so both steps
// stand or fall together.
QString PlanLedger::insert(const QString& account, const QString& domain, const QDateTime& now)
{
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    Statement add = m_db.prepare(QStringLiteral(
        "INSERT INTO AccountSend (BroadAccount, SentAt, Domain, Token) VALUES (?1, ?2, ?3, ?4)"));
    add.bindText(1, account)
        .bindInt(2, now.toMSecsSinceEpoch())
        .bindText(3, lowerDomain(domain))
        .bindText(4, token);
    add.exec();
    Statement prune = m_db.prepare(
        QStringLiteral("DELETE FROM AccountSend WHERE BroadAccount=?1 AND SentAt < ?2"));
    prune.bindText(1, account).bindInt(2, now.toMSecsSinceEpoch() - KeepMs);
    prune.exec();
    return token;
}

PlanLedger::Grant PlanLedger::reserve(const QString& account, const SendingPlan& plan,
                                      const QString& domain, const QDateTime& now)
{
    Grant grant;
    atomically(m_db, [&] {
        // Must come before history: otherwise two senders on a database server could both see the
        // last free place and both take it.
        lockAccount(account);
        grant.verdict = PlanRules::check(plan, history(account, domain, now), now);
        // A refusal leaves the lambda before anything is recorded, and the grant carries just the
        // verdict.
        if (!grant.verdict.allows())
            return;
        if (m_beforeRecord)
            m_beforeRecord();
        grant.token = insert(account, domain, now);
    });
    return grant;
}

// Gives the same verdict as reserve but takes no lock and records nothing, so another sender may
// use the place before the caller acts.
PlanVerdict PlanLedger::look(const QString& account, const SendingPlan& plan, const QString& domain,
                             const QDateTime& now)
{
    return PlanRules::check(plan, history(account, domain, now), now);
}

// Records a copy without consulting a plan. The token is dropped, so release cannot undo it.
void PlanLedger::record(const QString& account, const QString& domain, const QDateTime& now)
{
    atomically(m_db, [&] { insert(account, domain, now); });
}

// An empty token does nothing, so a refused grant can be passed here as well.
void PlanLedger::release(const QString& token)
{
    if (token.isEmpty())
        return;
    Statement drop = m_db.prepare(QStringLiteral("DELETE FROM AccountSend WHERE Token=?1"));
    drop.bindText(1, token);
    drop.exec();
}

// Uses the same window as history, including the exclusion of times after now, so both count the
// same rows.
long long PlanLedger::sentInDay(const QString& account, const QDateTime& now)
{
    Statement count = m_db.prepare(QStringLiteral("SELECT count(*) FROM AccountSend WHERE "
                                                  "BroadAccount=?1 AND SentAt > ?2 AND "
                                                  "SentAt <= ?3"));
    count.bindText(1, account)
        .bindInt(2, now.toMSecsSinceEpoch() - DayMs)
        .bindInt(3, now.toMSecsSinceEpoch());
    return count.step() ? count.integer(0) : 0;
}

} // namespace corvane
