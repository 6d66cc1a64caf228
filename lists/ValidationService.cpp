#include "lists/ValidationService.h"

#include "core/Error.h"
#include "core/FileErrors.h"
#include "datastore/AddressRules.h"
#include "datastore/ChangeNotifier.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"
#include "lists/ListCatalog.h"
#include "lists/MemberColumns.h"

#include <QFile>
#include <quillet/General.h>

namespace corvane {
namespace {

Database& db()
{
    return Connections_DB::gConnection();
}

// The members found by a scan, with their trimmed address as the database compares it (the
// key of the deletes) and their values as read before anything is deleted.
void createPlanTable()
{
    QStringList columns;
    for (const QString& name : MemberColumns::names())
        columns << name + QStringLiteral(" TEXT");
    db().exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS validate_plan(seq INTEGER PRIMARY "
                             "KEY, duplicate INTEGER, addr TEXT COLLATE NOCASE, %1)")
                  .arg(columns.join(QLatin1Char(','))));
    db().exec(QStringLiteral("DELETE FROM temp.validate_plan"));
}

void fillPlanTable(const ValidationPlan& plan)
{
    const QString columns = MemberColumns::names().join(QLatin1Char(','));
    Statement insert =
        db().prepare(QStringLiteral("INSERT INTO temp.validate_plan(seq,duplicate,addr,%1) "
                                    "SELECT ?1, ?2, ifnull(trim(EmailAdd,' '),''), %1 FROM Emails "
                                    "WHERE rowid=?3")
                         .arg(columns));
    long long seq = 0;
    for (const ValidationPlan::Step& step : plan.steps) {
        insert.bindInt(1, ++seq);
        insert.bindInt(2, step.duplicate ? 1 : 0);
        insert.bindInt(3, step.id);
        insert.exec();
    }
}

// Each run of repeats leaves one new row: the values of its last member, trimmed, empty as
// NULL. Runs of the same address seen apart (after members with surrounding spaces) count as
// one, as the later run's delete removed the earlier run's copy.
QString insertSurvivorsSql()
{
    QStringList values;
    for (const QString& name : MemberColumns::names())
        values << QStringLiteral("nullif(trim(%1,' '),'')").arg(name);
    return QStringLiteral("INSERT INTO Emails(%1) SELECT %2 FROM temp.validate_plan "
                          "WHERE seq IN (SELECT max(seq) FROM temp.validate_plan "
                          "WHERE duplicate=1 GROUP BY addr) ORDER BY seq")
        .arg(MemberColumns::names().join(QLatin1Char(',')), values.join(QLatin1Char(',')));
}

// The members holding a found address. Addresses compare as the scan read them: trimmed,
// and a missing address as an empty one; the rare stored spellings with surrounding spaces or
// NULL need the second statement, the first one uses the index.
const char* const deleteByAddress =
    "DELETE FROM Emails WHERE List_ID=? AND EmailAdd IN (SELECT addr FROM temp.validate_plan)";
const char* const deleteOddSpellings =
    "DELETE FROM Emails WHERE List_ID=? AND (EmailAdd IS NULL OR EmailAdd LIKE ' %' "
    "OR EmailAdd LIKE '% ') AND ifnull(trim(EmailAdd,' '),'') COLLATE NOCASE IN "
    "(SELECT addr FROM temp.validate_plan)";

} // namespace

ValidationPlan ValidationService::scan(const QString& list, const Progress& progress)
{
    ValidationPlan plan;
    plan.list = ListText::trimSpaces(list);
    const long long total = ListCatalog::memberCount(plan.list);
    const ProgressScale scale(total);
    progress.begin(total);
    long long shown = -1;

    Statement rows = db().prepare(
        QStringLiteral("SELECT rowid, EmailAdd FROM Emails WHERE List_ID=? ORDER BY EmailAdd"));
    rows.bindText(1, plan.list);
    QString previous;
    while (rows.step()) {
        const QString address = ListText::trimSpaces(rows.text(1));
        ++plan.scanned;
        if (progress.step && scale.position(plan.scanned) != shown) {
            shown = scale.position(plan.scanned);
            plan.stopped = !progress.report(plan.scanned, address.left(25) + QStringLiteral("..."));
        }
        if (!Connections_DB::IsValidEmail(address)) {
            ++plan.invalid;
            plan.steps.push_back({rows.integer(0), false, address});
        } else if (!previous.isEmpty() && ListText::sameText(address, previous)) {
            ++plan.duplicates;
            plan.steps.push_back({rows.integer(0), true, address});
        } else {
            previous = address;
        }
        if (plan.stopped)
            break;
    }
    return plan;
}

long long ValidationService::apply(const ValidationPlan& plan)
{
    if (plan.steps.empty())
        return 0;
    long long net = 0;
    db().transaction([&] {
        createPlanTable();
        fillPlanTable(plan);
        for (const char* sql : {deleteByAddress, deleteOddSpellings}) {
            Statement remove = db().prepare(QString::fromLatin1(sql));
            remove.bindText(1, plan.list);
            remove.exec();
            net += db().changes();
        }
        db().exec(insertSurvivorsSql());
        net -= db().changes();
        db().exec(QStringLiteral("DELETE FROM temp.validate_plan"));
    });
    emit ChangeNotifier::instance().membersChanged();
    return net;
}

QString ValidationService::reasonText(const ValidationPlan::Step& step)
{
    return step.duplicate ? QStringLiteral("duplicate") : QStringLiteral("not an address");
}

void ValidationService::exportPlan(const ValidationPlan& plan, const QString& path)
{
    QFile file(path);
    const auto fail = [&] {
        return Error(
            FileError::PathAccess,
            QStringLiteral("The file '%1' cannot be written: %2").arg(path, file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw fail();
    std::string text = "Email Address,Reason";
    for (const ValidationPlan::Step& step : plan.steps) {
        text += "\r\n";
        text += quillet::General::CSVProcess(step.address.toStdString());
        text += ',';
        text += reasonText(step).toStdString();
        if (text.size() >= 64 * 1024) {
            if (file.write(text.data(), qint64(text.size())) < 0)
                throw fail();
            text.clear();
        }
    }
    if (file.write(text.data(), qint64(text.size())) < 0 || !file.flush())
        throw fail();
}

} // namespace corvane
