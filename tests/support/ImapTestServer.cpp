/*
 * Runs a Dovecot server for a test as a child Python process and reads back what that server has
 * stored. The constructor makes a fresh folder, turns the options into command-line arguments,
 * reads the ports from the script's first line of output and then probes until a greeting arrives.
 * The port members are set only after that greeting, so a plain port of 0 means failure and the
 * error text holds the reason. The other methods work from the folder and the user name, reading
 * the Maildir and the logs straight from disk instead of over IMAP.
 */
#include "support/ImapTestServer.h"

#include "support/TestHome.h"
#include "support/TestScript.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTcpSocket>

namespace corvane::test {
namespace {

// Applied twice in the constructor: once to the start of python3, then afresh to the port line and
// the greeting together.
constexpr int StartLimitMs = 30000;

QString newFolder()
{
    QDir scratch(TestHome::scratchFolder().isEmpty() ? QDir::tempPath()
                                                     : TestHome::scratchFolder());
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("imap-server-%1").arg(n);
        // mkpath also succeeds for a folder that is already there, so the exists check is what
        // keeps servers apart: with imap-server-1 and imap-server-2 present, the result is
        // imap-server-3.
        if (!scratch.exists(name) && scratch.mkpath(name))
            return scratch.filePath(name);
    }
}

QStringList argumentsFor(const ImapTestServer::Options& o, const QString& folder)
{
    // The dovecot and tls subfolders named here are the ones that log(), maildir() and
    // caCertificate() read from, so the paths must change together.
    QStringList args{QStringLiteral(CORVANE_TEST_SCRIPTS_DIR "/imap_server.py"),
                     QStringLiteral("--folder"),
                     folder + QStringLiteral("/dovecot"),
                     QStringLiteral("--tls-dir"),
                     folder + QStringLiteral("/tls"),
                     QStringLiteral("--user"),
                     o.user,
                     QStringLiteral("--password"),
                     o.password,
                     QStringLiteral("--mailbox"),
                     o.mailbox};
    if (!o.oauthIntrospection.isEmpty())
        args << QStringLiteral("--oauth-introspection") << o.oauthIntrospection;
    if (o.relayPort > 0)
        args << QStringLiteral("--relay-port") << QString::number(o.relayPort);
    for (const QString& mailbox : o.otherMailboxes)
        args << QStringLiteral("--extra-mailbox") << mailbox;
    // The flag is repeated for each file, which keeps the order: messages a and b become
    // "--message a --message b".
    for (const QString& message : o.messages)
        args << QStringLiteral("--message") << message;
    return args;
}

bool answers(int port)
{
    QTcpSocket probe;
    probe.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    if (!probe.waitForConnected(500))
        return false;
    // Dovecot greets with "* OK" once its login process is up.
    return probe.waitForReadyRead(2000) && probe.readLine().startsWith("* OK");
}

} // namespace

ImapTestServer::ImapTestServer(const Options& options)
    : m_process(std::make_unique<QProcess>())
    , m_folder(newFolder())
    , m_user(options.user)
{
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    // Standard output must carry nothing but the port line, so the script's messages go to a file,
    // which also supplies the error text below.
    m_process->setStandardErrorFile(m_folder + QStringLiteral("/server-log.txt"));
    m_process->start(QStringLiteral("/usr/bin/python3"), argumentsFor(options, m_folder));
    if (!m_process->waitForStarted(StartLimitMs)) {
        m_error = QStringLiteral("python3 did not start: ") + m_process->errorString();
        return;
    }
    const QDeadlineTimer deadline(StartLimitMs);
    QByteArray output;
    // One read may bring only part of the line, so the pieces are gathered until the newline. An
    // exit of the script ends the wait early.
    while (!deadline.hasExpired() && m_process->state() == QProcess::Running &&
           !output.contains('\n')) {
        if (m_process->waitForReadyRead(200))
            output += m_process->readAll();
    }
    // "40001 40002 40003" gives the plain, TLS and submission ports in that order. value() yields
    // an empty array for a missing entry, which converts to 0, so with two ports the submission
    // port stays 0.
    const QList<QByteArray> ports = output.trimmed().split(' ');
    const int plain = ports.value(0).toInt();
    const int tls = ports.value(1).toInt();
    while (plain > 0 && !deadline.hasExpired() && m_process->state() == QProcess::Running) {
        if (answers(plain)) {
            // isRunning() tests m_plainPort, so it is set only once the server has greeted.
            m_plainPort = plain;
            m_tlsPort = tls;
            m_submissionPort = ports.value(2).toInt();
            return;
        }
        // Serves as a pause between probes that ends at once if the process exits.
        m_process->waitForFinished(100);
    }
    QFile log(m_folder + QStringLiteral("/server-log.txt"));
    log.open(QIODevice::ReadOnly);
    QFile dovecotLog(m_folder + QStringLiteral("/dovecot/dovecot.log"));
    dovecotLog.open(QIODevice::ReadOnly);
    m_error = QStringLiteral("the IMAP test server did not start: ") +
              QString::fromUtf8(output + log.readAll() + dovecotLog.readAll());
}

ImapTestServer::~ImapTestServer()
{
    stopServer(*m_process, 10000);
}

QString ImapTestServer::caCertificate() const
{
    return m_folder + QStringLiteral("/tls/ca.pem");
}

void ImapTestServer::trustCertificate() const
{
    // This changes the environment of the whole test process, and the destructor does not undo it.
    qputenv("CURL_CA_BUNDLE", QFile::encodeName(caCertificate()));
}

QString ImapTestServer::log() const
{
    QFile file(m_folder + QStringLiteral("/dovecot/dovecot.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString ImapTestServer::maildir(const QString& mailbox) const
{
    // Maildir++: INBOX is the root, other mailboxes are ".Name" beside it.
    QString root = m_folder + QStringLiteral("/dovecot/mail/") + m_user;
    // For the user "returns", Archive lies in mail/returns/.Archive, while INBOX in any letter
    // case is mail/returns itself.
    if (mailbox.compare(QLatin1String("INBOX"), Qt::CaseInsensitive) != 0)
        root += QStringLiteral("/.") + mailbox;
    return root;
}

QList<ImapTestServer::Stored> ImapTestServer::stored(const QString& mailbox) const
{
    // Flags follow ":2," in a file name under cur/.
    const QString root = maildir(mailbox);
    // Keywords are the letters a, b, … after ":2,", named in dovecot-keywords ("0 Name").
    QMap<int, QString> keywordNames;
    QFile names(root + QStringLiteral("/dovecot-keywords"));
    if (names.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : names.readAll().split('\n')) {
            const QList<QByteArray> parts = line.trimmed().split(' ');
            if (parts.size() == 2)
                keywordNames.insert(parts[0].toInt(), QString::fromUtf8(parts[1]));
        }
    }
    QList<Stored> result;
    // Messages under cur/ come before those under new/, so the order by file name holds within
    // each of the two folders, not across them.
    for (const QString& sub : {QStringLiteral("cur"), QStringLiteral("new")}) {
        QDir dir(root + QLatin1Char('/') + sub);
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            // A name ending in ":2,Sb" gives "Sb": seen, plus the keyword numbered 1. A name
            // without ":2," gives an empty string, so the message counts as unseen, undeleted and
            // without keywords.
            const QString flags = name.section(QStringLiteral(":2,"), 1);
            QStringList keywords;
            for (const QChar flag : flags) {
                if (flag >= QLatin1Char('a') && flag <= QLatin1Char('z'))
                    keywords << keywordNames.value(flag.unicode() - 'a');
            }
            result.append({file.readAll(), flags.contains(QLatin1Char('S')),
                           flags.contains(QLatin1Char('T')), keywords});
        }
    }
    return result;
}

} // namespace corvane::test
