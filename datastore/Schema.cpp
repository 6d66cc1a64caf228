#include "datastore/Schema.h"

#include "core/Error.h"
#include "datastore/Database.h"
#include "datastore/DatabaseSecret.h"
#include "datastore/KeyedMarks.h"

#include <QStringList>
#include <QVariant>

namespace corvane::Schema {
namespace {

// Text columns compare without regard to letter case, as every query by name expects.
const char* const T = "TEXT COLLATE NOCASE";
const char* const LONGT = "LONGTEXT COLLATE NOCASE";

QString memberColumns(const QString& firstDataName)
{
    QStringList columns = {QStringLiteral("EmailAdd %1").arg(T),
                           QStringLiteral("FirstName %1").arg(T),
                           QStringLiteral("LastName %1").arg(T)};
    for (int i = 1; i <= 10; ++i)
        columns << QStringLiteral("%1%2 %3").arg(firstDataName).arg(i).arg(T);
    return columns.join(QStringLiteral(", "));
}

QStringList tableStatements()
{
    const QString t = QString::fromLatin1(T);
    const QString lt = QString::fromLatin1(LONGT);
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS List_Names (lstName %1, Description %2)")
            .arg(t, lt),
        QStringLiteral("CREATE TABLE IF NOT EXISTS Emails (List_ID %1, %2)")
            .arg(t, memberColumns(QStringLiteral("Data"))),
        QStringLiteral("CREATE TABLE IF NOT EXISTS broadGroup (broadname %1, Description %2)")
            .arg(t, lt),
        QStringLiteral("CREATE TABLE IF NOT EXISTS mainBroadGroup (BroadGroup %1, [List] %1, "
                       "Message %1, DeliveryAcc %1, [Date] %1, TotalSent %1, Originator %1, "
                       "[To] %1, Subject %1, Attachment %2, Filename %1)")
            .arg(t, lt),
        QStringLiteral("CREATE TABLE IF NOT EXISTS DeliverAccount (BroadAccount %1, "
                       "Description %2, [From] %1, Reply %1, SMTP %1, AuthenOp BOOLEAN, "
                       "UserName %1, Password %2)")
            .arg(t, lt),
        QStringLiteral("CREATE TABLE IF NOT EXISTS SMTPoption (SMTPport INTEGER, Timeout INTEGER, "
                       "Block INTEGER, BlockSec INTEGER, Delay INTEGER, BlockOp BOOLEAN, "
                       "DelayOp BOOLEAN, TimeDelay BOOLEAN)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS sendlist (broadgroup %1, list_id %1, "
                       "message %1, emailadd %1, lastupdated %1, status %1)")
            .arg(t),
        QStringLiteral("CREATE TABLE IF NOT EXISTS proginfo (ver %1, Email1 %1, Email2 %1, "
                       "supportURL1 %1, supportURL2 %1)")
            .arg(t),
        QStringLiteral("CREATE TABLE IF NOT EXISTS temp (%1, tempfield %2)")
            .arg(memberColumns(QStringLiteral("data")), t),
        QStringLiteral("CREATE TABLE IF NOT EXISTS ImportTemp (%1, tempfield %2)")
            .arg(memberColumns(QStringLiteral("data")), t),
        QStringLiteral("CREATE TABLE IF NOT EXISTS emailtmp (emailadd %1, List_ID %1)").arg(t),
        // Names are identities: unique without regard to letter case.
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ix_list_names ON List_Names(lstName)"),
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ix_broadgroup ON broadGroup(broadname)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ix_account ON DeliverAccount(BroadAccount)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ix_emails_list ON Emails(List_ID, EmailAdd)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ix_entries ON mainBroadGroup(BroadGroup, "
                       "[List], Message)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ix_sendlist ON sendlist(broadgroup, list_id, "
                       "message, emailadd)"),
    };
}

// Tables added after the first version, by the version that brought them. A file of an older
// version gets them when it is opened; its existing tables keep their columns.
struct MigrationStep
{
    int version;
    QStringList statements;
    QStringList postgresStatements = {}; // only on PostgreSQL
};

QList<MigrationStep> migrationSteps()
{
    const QString t = QString::fromLatin1(T);
    const QString lt = QString::fromLatin1(LONGT);
    return {
        // 2: per delivery account, the unsubscribe addresses, DKIM signing and the text
        // alternative of HTML messages. Imports and merges stage their rows in temporary
        // tables of their own (ScratchTable); the shared scratch tables are emptied once of
        // what earlier versions left in them.
        {2,
         {QStringLiteral("DELETE FROM main.temp"), QStringLiteral("DELETE FROM main.ImportTemp"),
          QStringLiteral("DELETE FROM main.emailtmp"),
          QStringLiteral("CREATE TABLE IF NOT EXISTS AccountDeliverability (BroadAccount %1, "
                         "UnsubscribeMailto %1, UnsubscribeUrl %1, DkimDomain %1, "
                         "DkimSelector %1, DkimKeyFile %1, TextAlternative BOOLEAN DEFAULT 1)")
              .arg(t),
          QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ix_account_deliverability ON "
                         "AccountDeliverability(BroadAccount)")}},
        // 3: the suppression list (addresses never sent to again), the sending policy
        // (parallel connections, pauses before retrying a temporary failure, what a permanent
        // refusal does), and per delivery account the mailbox where returns arrive, with what
        // was learnt from it: soft bounces by address and the returns already processed.
        {3,
         {QStringLiteral("CREATE TABLE IF NOT EXISTS Suppression (EmailAdd %1, Reason %1, "
                         "[Date] %1, Note %2, BroadGroup %1, MessageId %1)")
              .arg(t, lt),
          QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ix_suppression ON "
                         "Suppression(EmailAdd)"),
          QStringLiteral("CREATE TABLE IF NOT EXISTS SendingPolicy (Connections INTEGER "
                         "DEFAULT 1, RetryPauses %1, OnRefusal %1)")
              .arg(t),
          QStringLiteral("CREATE TABLE IF NOT EXISTS ReturnsMailbox (BroadAccount %1, "
                         "ImapServer %1, ImapPort INTEGER, ImapUser %1, ImapPassword %2, "
                         "ImapFolder %1, AfterProcessing %1, MoveFolder %1)")
              .arg(t, lt),
          QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ix_returns_mailbox ON "
                         "ReturnsMailbox(BroadAccount)"),
          QStringLiteral("CREATE TABLE IF NOT EXISTS SoftBounce (EmailAdd %1, [Date] %1, "
                         "Status %1)")
              .arg(t),
          QStringLiteral("CREATE INDEX IF NOT EXISTS ix_soft_bounce ON SoftBounce(EmailAdd)"),
          QStringLiteral("CREATE TABLE IF NOT EXISTS ProcessedReturn (BroadAccount %1, "
                         "ReturnKey %1)")
              .arg(t),
          QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ix_processed_return ON "
                         "ProcessedReturn(BroadAccount, ReturnKey)")}},
        // 4: the senders of an entry under way and, when several share it on a team database,
        // the addresses each has claimed; times are milliseconds of the database's clock.
        {4,
         {QStringLiteral("CREATE TABLE IF NOT EXISTS SendSender (BroadGroup %1, [List] %1, "
                         "Message %1, Owner %1, Host %1, Pid INTEGER, Again INTEGER, "
                         "LeasedUntil INTEGER)")
              .arg(t),
          QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ix_send_sender ON SendSender(Owner)"),
          QStringLiteral("CREATE INDEX IF NOT EXISTS ix_send_sender_entry ON "
                         "SendSender(BroadGroup, [List], Message)"),
          QStringLiteral("CREATE TABLE IF NOT EXISTS SendClaim (BroadGroup %1, List_ID %1, "
                         "Message %1, EmailAdd %1, Owner %1, MemberRow INTEGER, "
                         "LeasedUntil INTEGER)")
              .arg(t),
          QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ix_send_claim ON "
                         "SendClaim(BroadGroup, List_ID, Message, EmailAdd)"),
          QStringLiteral("CREATE INDEX IF NOT EXISTS ix_send_claim_owner ON SendClaim(Owner)"),
          QStringLiteral("CREATE INDEX IF NOT EXISTS ix_send_claim_lease ON "
                         "SendClaim(BroadGroup, List_ID, Message, LeasedUntil)")},
         // A list's members in list order without sorting the list: SQLite's tables are kept
         // in that order already.
         {QStringLiteral("CREATE INDEX IF NOT EXISTS ix_emails_order ON Emails(List_ID, rowid)")}},
        // 5: suppressed addresses compare by their case folding in every script (NOCASE and
        // citext fold ASCII letters only): a key column, unique in place of the address. An
        // address kept twice in two cases keeps its first entry.
        {5,
         {QStringLiteral("ALTER TABLE Suppression ADD COLUMN EmailKey TEXT"),
          QStringLiteral("UPDATE Suppression SET EmailKey=FoldCase(EmailAdd)"),
          QStringLiteral("DELETE FROM Suppression WHERE rowid NOT IN (SELECT min(rowid) FROM "
                         "Suppression GROUP BY EmailKey)"),
          QStringLiteral("DROP INDEX IF EXISTS ix_suppression"),
          QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ix_suppression_key ON "
                         "Suppression(EmailKey)")}},
        // 6: the database's secret that signs the tokens of copies, the copies whose tokens
        // can be checked (a key derived from address and group, never the token itself), and
        // per delivery account the return path that carries a token as envelope sender.
        {6,
         {QStringLiteral("CREATE TABLE IF NOT EXISTS DatabaseSecret (Name %1, Secret %1)").arg(t),
          QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ix_database_secret ON "
                         "DatabaseSecret(Name)"),
          QStringLiteral("CREATE TABLE IF NOT EXISTS CopyToken (CopyKey %1, EmailAdd %1, "
                         "BroadGroup %1)")
              .arg(t),
          QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ix_copy_token ON CopyToken(CopyKey)"),
          QStringLiteral("ALTER TABLE AccountDeliverability ADD COLUMN ReturnPath %1").arg(t)}},
        // 7: what became of each broadcast, for its report: one row per copy sent, member
        // skipped, refusal and retry (with the entry), and per return or unsubscribe request
        // traced to a group (List_ID and Message empty); times in UTC, the recipient's domain
        // kept for the figures per domain.
        {7,
         {QStringLiteral("CREATE TABLE IF NOT EXISTS BroadcastEvent (BroadGroup %1, List_ID %1, "
                         "Message %1, EmailAdd %1, Domain %1, Kind %1, [Date] %1, Detail %2)")
              .arg(t, lt),
          QStringLiteral("CREATE INDEX IF NOT EXISTS ix_broadcast_event ON "
                         "BroadcastEvent(BroadGroup, List_ID, Message, Kind)"),
          QStringLiteral("CREATE INDEX IF NOT EXISTS ix_broadcast_event_address ON "
                         "BroadcastEvent(BroadGroup, EmailAdd)")}},
        // 8: per delivery account the server's port and how the connection is protected;
        // accounts kept before have neither (NULL) and connect as they did, to the global port.
        {8,
         {QStringLiteral("ALTER TABLE DeliverAccount ADD COLUMN ServerPort INTEGER"),
          QStringLiteral("ALTER TABLE DeliverAccount ADD COLUMN ServerSecurity %1").arg(t)}},
        // 9: per list, the names its data columns go by (Position 1 to 10 for Data1 to
        // Data10), as a CSV file's header named them or the user typed them.
        {9,
         {QStringLiteral("CREATE TABLE IF NOT EXISTS ListColumnLabel (List_ID %1, "
                         "Position INTEGER, Label %1)")
              .arg(t),
          QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ix_list_column_label ON "
                         "ListColumnLabel(List_ID, Position)")}},
        // 10: per delivery account and purpose ("smtp", "imap") its sign-in with OAuth 2.0:
        // the issuer and the registered application, the tokens (protected as passwords are;
        // tokens compare exactly) and how often they changed, so that two programs renewing
        // them at once keep the newest.
        {10,
         {QStringLiteral("CREATE TABLE IF NOT EXISTS OAuthGrant (BroadAccount %1, Purpose %1, "
                         "Provider %1, Tenant %1, ClientId TEXT, ClientSecret TEXT, "
                         "RefreshToken TEXT, AccessToken TEXT, ExpiresAt INTEGER, Subject %1, "
                         "Generation INTEGER)")
              .arg(t),
          QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ix_oauth_grant ON "
                         "OAuthGrant(BroadAccount, Purpose)")}},
        // 11: copies' Message-IDs carry marks keyed with the database's secret; the moment
        // they began to (seed) tells which copies can only be answered by an unkeyed mark.
        // A return is checked against the copies sent to its addresses, so sendlist is looked
        // up by address too.
        {11,
         {QStringLiteral("CREATE TABLE IF NOT EXISTS KeyedMarks (Since %1)").arg(t),
          QStringLiteral("CREATE INDEX IF NOT EXISTS ix_sendlist_address ON sendlist(emailadd)")}},
        // 12: per delivery account the sender's postal address, which commercial mail must
        // carry and <<PostalAddress>> puts in a copy.
        {12,
         {QStringLiteral("ALTER TABLE AccountDeliverability ADD COLUMN PostalAddress %1").arg(t)}},
        // 13: per delivery account its sending plan (rates, daily quota, window, warm-up,
        // rate per receiving domain), and one row per copy handed to the account's server, by
        // whichever program or sender: what the plan has allowed is counted from these rows
        // (times in milliseconds since 1970, UTC); and the scheduled starts of entries.
        {13,
         {QStringLiteral("CREATE TABLE IF NOT EXISTS SendingPlan (BroadAccount %1, Preset %1, "
                         "PerMinute INTEGER, PerHour INTEGER, PerDay INTEGER, WindowDays INTEGER, "
                         "WindowStart %1, WindowEnd %1, Zone %1, WarmupStart %1, Warmup %1, "
                         "PerDomainMinute INTEGER)")
              .arg(t),
          QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ix_sending_plan ON "
                         "SendingPlan(BroadAccount)"),
          QStringLiteral("CREATE TABLE IF NOT EXISTS AccountSend (BroadAccount %1, "
                         "SentAt INTEGER, Domain %1, Token %1)")
              .arg(t),
          QStringLiteral("CREATE INDEX IF NOT EXISTS ix_account_send ON "
                         "AccountSend(BroadAccount, SentAt)"),
          QStringLiteral("CREATE INDEX IF NOT EXISTS ix_account_send_token ON "
                         "AccountSend(Token)"),
          // Entries scheduled to start at a moment (UTC milliseconds, with the zone it was
          // given in): waiting, then started by the one program that claims it (until RunUntil,
          // when another may take it up), then done.
          QStringLiteral("CREATE TABLE IF NOT EXISTS ScheduledStart (BroadGroup %1, [List] %1, "
                         "Message %1, StartAt INTEGER, Zone %1, State %1, Owner %1, "
                         "RunUntil INTEGER)")
              .arg(t),
          QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ix_scheduled_start ON "
                         "ScheduledStart(BroadGroup, [List], Message)")}},
    };
}

void migrate(Database& db, int fromVersion)
{
    for (const MigrationStep& step : migrationSteps()) {
        if (step.version <= fromVersion)
            continue;
        for (const QString& statement : step.statements)
            db.exec(statement);
        if (db.isPostgres()) {
            for (const QString& statement : step.postgresStatements)
                db.exec(statement);
        }
    }
}

void seed(Database& db)
{
    DatabaseSecret::ensure(db);
    KeyedMarks::ensure(db);
    if (db.scalar(QStringLiteral("SELECT count(*) FROM SMTPoption")).toLongLong() == 0) {
        db.exec(QStringLiteral("INSERT INTO SMTPoption (SMTPport, Timeout, Block, BlockSec, "
                               "Delay, BlockOp, DelayOp, TimeDelay) VALUES (25, 60, 0, 0, 0, 0, "
                               "0, 1)"));
    }
    if (db.scalar(QStringLiteral("SELECT count(*) FROM proginfo")).toLongLong() == 0) {
        db.exec(QStringLiteral("INSERT INTO proginfo (ver, Email1, Email2, supportURL1, "
                               "supportURL2) VALUES ('%1', 'support@corvane.example', "
                               "'sales@corvane.example', 'https://corvane.example/support', "
                               "'https://corvane.example')")
                    .arg(QStringLiteral(CORVANE_VERSION_TEXT)));
    }
}

void apply(Database& db, int fromVersion)
{
    db.transaction([&db, fromVersion] {
        // Also on an upgrade: a later version's steps may use functions that came with it.
        db.engine().prepareSchema();
        for (const QString& statement : tableStatements())
            db.exec(statement);
        migrate(db, fromVersion);
        seed(db);
        db.engine().setSchemaVersion(Version);
    });
}

} // namespace

bool isEmpty(Database& db)
{
    return db.engine().isEmpty();
}

void openOrCreate(Database& db, bool isNew)
{
    if (isNew || isEmpty(db)) {
        create(db);
        return;
    }
    if (db.isPostgres() && db.engine().schemaVersion() == 0) {
        throw Error(ErrorCode::NotADatabase,
                    QStringLiteral("The database %1 is not empty and holds no Corvane tables; "
                                   "Corvane uses an empty database or one of its own.")
                        .arg(db.filePath()));
    }
    upgrade(db);
}

void create(Database& db)
{
    apply(db, 0);
}

void upgrade(Database& db)
{
    const int version = db.engine().schemaVersion();
    if (version < Version)
        apply(db, version);
}

} // namespace corvane::Schema
