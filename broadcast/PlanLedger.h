#pragma once

#include "broadcast/PlanRules.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace corvane {

class Database;

/// The copies each account handed to its server, one AccountSend row per copy, whichever
/// program or sender sent it: what a sending plan has allowed is counted from these rows, so
/// the plan holds across runs, programs and machines sharing the database. A copy is recorded
/// before it goes (a grant), so that two senders of one account together never exceed the
/// plan; a copy that then does not go is released again.
class PlanLedger
{
public:
    /// The ledger of the program's shared connection.
    PlanLedger();
    /// The ledger on another connection (tests: a second program on the same database).
    explicit PlanLedger(Database& db);

    /// A grant: the plan allowed the copy (token names its row) or said until when it waits.
    struct Grant
    {
        PlanVerdict verdict;
        QString token;
        bool granted() const { return verdict.allows(); }
    };

    /// In one transaction, one sender of the account after another (the file's write lock; on
    /// PostgreSQL a lock named after the account): reads the account's copies of the last 24
    /// hours, asks the plan about a copy to domain at now, and when it allows records the copy.
    /// Throws Error when the database refuses (or stays locked past its wait).
    Grant reserve(const QString& account, const SendingPlan& plan, const QString& domain,
                  const QDateTime& now);
    /// What reserve would answer, without recording anything.
    PlanVerdict look(const QString& account, const SendingPlan& plan, const QString& domain,
                     const QDateTime& now);
    /// Records a copy that went out whatever the plan says (a test copy the user asked for).
    void record(const QString& account, const QString& domain, const QDateTime& now);
    /// The copy of a grant did not go: it no longer counts.
    void release(const QString& token);
    /// Copies recorded for the account in the 24 hours before now.
    long long sentInDay(const QString& account, const QDateTime& now);
    /// The account's copies of the 24 hours before now, and those to domain in its last
    /// minute, as the plan's rules count them.
    PlanHistory history(const QString& account, const QString& domain, const QDateTime& now);

    /// Tests: runs inside reserve once the history is read and before the copy is recorded.
    void setBeforeRecord(std::function<void()> hook) { m_beforeRecord = std::move(hook); }

private:
    void lockAccount(const QString& account);
    QString insert(const QString& account, const QString& domain, const QDateTime& now);

    Database& m_db;
    std::function<void()> m_beforeRecord;
};

} // namespace corvane
