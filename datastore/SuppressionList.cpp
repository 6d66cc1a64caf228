/*
 * Keeps the addresses that must not be sent to again in the Suppression table and tells listeners
 * when that set changes. Rows are matched by the case folding of the address, held in EmailKey,
 * while EmailAdd keeps the spelling first entered. Single, list and file additions share one
 * prepared insert that skips a key already present, so their counts cover new rows only. Lookups
 * and removals fold their argument the same way before comparing. Every function works on the
 * program's global connection.
 */
#include "datastore/SuppressionList.h"

#include "core/Error.h"
#include "core/LocalClock.h"
#include "core/TextFileReader.h"
#include "datastore/AddressRules.h"
#include "datastore/CaseFold.h"
#include "datastore/ChangeNotifier.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"

#include <QFile>
#include <QSaveFile>

namespace corvane::SuppressionList {
namespace {

struct ReasonName
{
    SuppressionReason reason;
    const char* word;
    const char* caption;
};

// The word is what the Reason column and exported files hold; the caption is the readable form.
// Changing a word affects stored rows: all() reads a reason that matches no word or caption here
// as Manual.
constexpr ReasonName Reasons[] = {
    {SuppressionReason::Unsubscribed, "unsubscribed", "Unsubscribed"},
    {SuppressionReason::HardBounce, "bounce", "Hard bounce"},
    {SuppressionReason::Complaint, "complaint", "Complaint"},
    {SuppressionReason::Manual, "manual", "Manual"},
};

Database& db()
{
    return Connections_DB::gConnection();
}

// Stored dates sort as text: local ISO 8601 to the second, without a zone.
const QString DateFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

// An invalid date, as in an entry whose caller set none, is stored as the current local time.
QString dateText(const QDateTime& when)
{
    return (when.isValid() ? when : LocalClock::now()).toString(DateFormat);
}

// Returns the trimmed address or throws; the message quotes the text as it was given. The check
// for a space applies to the inside of the address, since the ends are already trimmed.
QString checkedAddress(const QString& address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty() || !Connections_DB::IsValidEmail(trimmed) ||
        trimmed.contains(QLatin1Char(' ')))
        throw Error(ErrorCode::InvalidArgument,
                    QStringLiteral("'%1' is not an e-mail address.").arg(address));
    return trimmed;
}

// Adds one checked entry inside the caller's transaction; true when it was new.
bool insert(Statement& statement, const Suppression& entry)
{
    // The same statement runs once per address in the loops below, so the previous run's bindings
    // are cleared first. The positions follow the column order in insertStatement().
    statement.reset();
    statement.bindText(1, entry.address)
        .bindText(2, CaseFold::key(entry.address))
        .bindText(3, reasonWord(entry.reason))
        .bindText(4, dateText(entry.date))
        .bindText(5, entry.note)
        .bindText(6, entry.group)
        .bindText(7, entry.messageId);
    statement.exec();
    // Must be read straight after the insert: a row skipped for its existing key leaves the count
    // at 0.
    return db().changes() > 0;
}

Statement insertStatement()
{
    return db().prepare(QStringLiteral(
        "INSERT OR IGNORE INTO Suppression (EmailAdd, EmailKey, Reason, [Date], Note, "
        "BroadGroup, MessageId) VALUES (?, ?, ?, ?, ?, ?, ?)"));
}

void announce(int changed)
{
    if (changed > 0)
        emit ChangeNotifier::instance().suppressionsChanged();
}

} // namespace

QString reasonWord(SuppressionReason reason)
{
    for (const ReasonName& name : Reasons) {
        if (name.reason == reason)
            return QString::fromLatin1(name.word);
    }
    return QStringLiteral("manual");
}

QString reasonCaption(SuppressionReason reason)
{
    for (const ReasonName& name : Reasons) {
        if (name.reason == reason)
            return QString::fromLatin1(name.caption);
    }
    return QStringLiteral("Manual");
}

// Accepts the stored word or the caption in any letter case, so "bounce" and "Hard bounce" both
// give HardBounce. Other text gives no value, leaving the fallback to the caller.
std::optional<SuppressionReason> reasonOf(const QString& word)
{
    const QString wanted = word.trimmed();
    for (const ReasonName& name : Reasons) {
        if (wanted.compare(QLatin1String(name.word), Qt::CaseInsensitive) == 0 ||
            wanted.compare(QLatin1String(name.caption), Qt::CaseInsensitive) == 0)
            return name.reason;
    }
    return std::nullopt;
}

bool contains(const QString& address)
{
    Statement statement =
        db().prepare(QStringLiteral("SELECT 1 FROM Suppression WHERE EmailKey=? LIMIT 1"));
    statement.bindText(1, CaseFold::key(address.trimmed()));
    return statement.step();
}

bool add(const Suppression& entry)
{
    Suppression checked = entry;
    checked.address = checkedAddress(entry.address);
    bool added = false;
    auto work = [&] {
        Statement statement = insertStatement();
        added = insert(statement, checked);
    };
    // Joins the caller's transaction, so that a suppression can be stored together with what
    // caused it (a processed return).
    if (db().inTransaction())
        work();
    else
        db().transaction(work);
    announce(added ? 1 : 0);
    return added;
}

// All addresses are checked before the transaction starts, so one malformed address throws with
// nothing written. An address given twice, even in two letter cases, counts once.
int add(const QStringList& addresses, SuppressionReason reason, const QString& note)
{
    QList<Suppression> entries;
    const QDateTime today = LocalClock::now();
    for (const QString& address : addresses)
        entries.append({checkedAddress(address), reason, today, note, {}, {}});
    int added = 0;
    db().transaction([&] {
        Statement statement = insertStatement();
        for (const Suppression& entry : entries)
            added += insert(statement, entry) ? 1 : 0;
    });
    announce(added);
    return added;
}

// Addresses are not validated here; one that is not on the list deletes nothing and adds 0 to the
// result.
int remove(const QStringList& addresses)
{
    int removed = 0;
    db().transaction([&] {
        Statement statement =
            db().prepare(QStringLiteral("DELETE FROM Suppression WHERE EmailKey=?"));
        for (const QString& address : addresses) {
            statement.reset();
            statement.bindText(1, CaseFold::key(address.trimmed()));
            statement.exec();
            removed += int(db().changes());
        }
    });
    announce(removed);
    return removed;
}

QList<Suppression> all()
{
    QList<Suppression> entries;
    Statement statement = db().prepare(
        QStringLiteral("SELECT EmailAdd, Reason, [Date], Note, BroadGroup, MessageId FROM "
                       "Suppression ORDER BY EmailAdd"));
    while (statement.step()) {
        entries.append({statement.text(0),
                        reasonOf(statement.text(1)).value_or(SuppressionReason::Manual),
                        QDateTime::fromString(statement.text(2), DateFormat), statement.text(3),
                        statement.text(4), statement.text(5)});
    }
    return entries;
}

// The set holds folded keys, not addresses as typed, so a caller must look up CaseFold::key() of
// an address. One query then serves many checks, where contains() runs one for each address.
QSet<QString> foldedAddresses()
{
    QSet<QString> keys;
    Statement statement = db().prepare(QStringLiteral("SELECT EmailKey FROM Suppression"));
    while (statement.step())
        keys.insert(statement.text(0));
    return keys;
}

long long count()
{
    return db().scalar(QStringLiteral("SELECT count(*) FROM Suppression")).toLongLong();
}

// Every address found is stored as Manual with one shared time, so the reasons and dates of an
// exported list are not restored.
int importFile(const QString& path, const Progress& progress)
{
    TextFileReader reader(path);
    progress.begin(reader.size());
    const QDateTime today = LocalClock::now();
    int added = 0;
    db().transaction([&] {
        Statement statement = insertStatement();
        std::string line;
        while (reader.readLine(line)) {
            // Tabs separate words too, so that an exported list (address, reason and date
            // separated by tabs) reads back as its addresses.
            const QString text =
                QString::fromUtf8(line).replace(QLatin1Char('\t'), QLatin1Char(' '));
            long long start = 1;
            while (text.size() != start) {
                const QString address = Connections_DB::withoutClosingPunctuation(
                    Connections_DB::ExtractNextEmail(text, start));
                if (Connections_DB::IsValidEmail(address))
                    added +=
                        insert(statement, {address, SuppressionReason::Manual, today, {}, {}, {}})
                            ? 1
                            : 0;
            }
            // Cancelling leaves the loop without an exception, so the addresses inserted so far
            // stay counted and are announced.
            if (!progress.report(reader.consumed(), QStringLiteral("Reading addresses...")))
                break;
        }
    });
    announce(added);
    return added;
}

long long exportFile(const QString& path)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // export leaves an earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(ErrorCode::PathAccess,
                    QStringLiteral("The file %1 cannot be written.").arg(path));
    long long written = 0;
    for (const Suppression& entry : all()) {
        file.write(
            QStringLiteral("%1\t%2\t%3\n")
                .arg(entry.address, reasonWord(entry.reason), entry.date.toString(Qt::ISODate))
                .toUtf8());
        ++written;
    }
    // Write errors in the loop also surface here, because commit() fails after any of them.
    if (!file.commit())
        throw Error(ErrorCode::PathAccess,
                    QStringLiteral("The file %1 cannot be written.").arg(path));
    return written;
}

} // namespace corvane::SuppressionList
