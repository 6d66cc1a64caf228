/*
 * Runs a Python SMTP server as a child process and controls it through its command line, its
 * folder and one signal. The constructor turns the options into arguments, starts the script and
 * waits for the port it prints; a failure leaves the port at 0 and a text in the error member.
 * After that the folder is the shared state: the script's results are read from disk at each call
 * and nothing is cached, so a later call can return more. The destructor stops the process but
 * leaves the folder in place.
 */
#include "support/SmtpTestServer.h"

#include "support/TestHome.h"
#include "support/TestScript.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <csignal>

namespace corvane::test {
namespace {

// Applies twice in the constructor, to the process start and then to the port, so a failing start
// can take up to about a minute.
constexpr int StartLimitMs = 30000;

QString securityName(SmtpTestServer::Security security)
{
    switch (security) {
    case SmtpTestServer::Security::Plain:
        return QStringLiteral("plain");
    case SmtpTestServer::Security::StartTls:
        return QStringLiteral("starttls");
    case SmtpTestServer::Security::ImplicitTls:
        return QStringLiteral("tls");
    }
    // Only a value outside the enumeration gets here; it is treated as plain.
    return QStringLiteral("plain");
}

// An option left at its default adds no argument, so the script's own default applies. A list
// repeats its flag for each address: refusing a and b gives "--refuse a --refuse b".
QStringList argumentsFor(const SmtpTestServer::Options& o, const QString& folder)
{
    QStringList args{QStringLiteral(CORVANE_TEST_SCRIPTS_DIR "/smtp_server.py"),
                     QStringLiteral("--store"),
                     folder,
                     QStringLiteral("--security"),
                     securityName(o.security),
                     QStringLiteral("--tls-dir"),
                     folder + QStringLiteral("/tls")};
    // Password and mechanisms travel only with a user; set without one, they have no effect.
    if (!o.user.isEmpty())
        args << QStringLiteral("--user") << o.user << QStringLiteral("--password") << o.password
             << QStringLiteral("--mechanisms") << o.mechanisms;
    if (!o.authRefusal.isEmpty())
        args << QStringLiteral("--auth-refusal") << o.authRefusal;
    for (const QString& address : o.refuseRecipients)
        args << QStringLiteral("--refuse") << address;
    for (const QString& address : o.refuseSenders)
        args << QStringLiteral("--refuse-sender") << address;
    if (!o.refusal.isEmpty())
        args << QStringLiteral("--refusal") << o.refusal;
    for (const QString& address : o.refuseData)
        args << QStringLiteral("--refuse-data") << address;
    for (const QString& address : o.tempFailOnce)
        args << QStringLiteral("--tempfail-once") << address;
    for (const QString& address : o.holdRcptOnce)
        args << QStringLiteral("--hold-rcpt-once") << address;
    for (const QString& address : o.holdDataOnce)
        args << QStringLiteral("--hold-data-once") << address;
    for (const QString& address : o.dropInData)
        args << QStringLiteral("--drop-in-data") << address;
    for (const QString& pair : o.answerDataOnce)
        args << QStringLiteral("--answer-data-once") << pair;
    // Zero is a real value here (hold from the first message on), so -1 means off and the test is
    // >= 0, unlike the size limit and the port below.
    if (o.holdAfter >= 0)
        args << QStringLiteral("--hold-after") << QString::number(o.holdAfter);
    if (!o.listenAddress.isEmpty())
        args << QStringLiteral("--listen") << o.listenAddress;
    if (o.sizeLimit > 0)
        args << QStringLiteral("--size-limit") << QString::number(o.sizeLimit);
    if (o.port > 0)
        args << QStringLiteral("--port") << QString::number(o.port);
    if (!o.delayAt.isEmpty())
        args << QStringLiteral("--delay-at") << o.delayAt << QStringLiteral("--delay")
             << QString::number(o.delaySeconds);
    return args;
}

// Tries smtp-server-1, smtp-server-2 and so on, so a second server in the same test gets its own
// folder and its messages do not mix with the first one's.
QString newFolder()
{
    QDir scratch(TestHome::scratchFolder().isEmpty() ? QDir::tempPath()
                                                     : TestHome::scratchFolder());
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("smtp-server-%1").arg(n);
        // mkpath also succeeds for a folder that already exists, so the exists check is what keeps
        // two servers apart.
        if (!scratch.exists(name) && scratch.mkpath(name))
            return scratch.filePath(name);
    }
}

} // namespace

SmtpTestServer::SmtpTestServer()
    : SmtpTestServer(Options())
{
}

SmtpTestServer::SmtpTestServer(const Options& options)
    : m_process(std::make_unique<QProcess>())
    , m_folder(options.folder.isEmpty() ? newFolder() : options.folder)
    , m_host(options.listenAddress.isEmpty() ? QStringLiteral("127.0.0.1") : options.listenAddress)
{
    QDir().mkpath(m_folder);
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    // Standard error goes to a file so that standard output carries the port line without log text
    // between. Both settings must be made before start() to take effect.
    m_process->setStandardErrorFile(m_folder + QStringLiteral("/server-log.txt"));
    m_process->start(QStringLiteral("/usr/bin/python3"), argumentsFor(options, m_folder));
    if (!m_process->waitForStarted(StartLimitMs)) {
        m_error = QStringLiteral("python3 did not start: ") + m_process->errorString();
        return;
    }
    QByteArray output;
    m_port = waitForPort(*m_process, StartLimitMs, output);
    if (m_port != 0)
        return;
    // Reached only when no port came: the error joins what was printed with the log, so a Python
    // traceback shows up in the test's failure text.
    QFile log(m_folder + QStringLiteral("/server-log.txt"));
    log.open(QIODevice::ReadOnly);
    m_error = QStringLiteral("the SMTP test server did not start: ") +
              QString::fromUtf8(output + log.readAll());
}

SmtpTestServer::~SmtpTestServer()
{
    // The process object is still alive here, as members are destroyed after this body; the server
    // gets five seconds to end on SIGTERM.
    stopServer(*m_process, 5000);
}

QString SmtpTestServer::caCertificate() const
{
    return m_folder + QStringLiteral("/tls/ca.pem");
}

void SmtpTestServer::trustCertificate() const
{
    // Changes the environment of the whole test process, so call it before the mail session reads
    // the variable.
    qputenv("CURL_CA_BUNDLE", QFile::encodeName(caCertificate()));
}

// Counts envelope recipients, not To headers: one message to a and b plus one to a gives a=2, b=1.
// Addresses are compared as spelled.
QMap<QString, int> SmtpTestServer::copiesPerAddress() const
{
    QMap<QString, int> copies;
    for (const Received& message : messages()) {
        for (const QString& to : message.rcptTos)
            ++copies[to];
    }
    return copies;
}

QList<SmtpTestServer::Received> SmtpTestServer::messages() const
{
    QList<Received> list;
    QDir dir(m_folder);
    // The files are numbered with leading zeros, so sorting by name gives the order of arrival.
    const QStringList names = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        QFile meta(dir.filePath(name));
        // Dropping the five characters of ".json" leads from 0001.json to 0001.eml.
        QFile eml(dir.filePath(name.chopped(5) + QStringLiteral(".eml")));
        // A message counts only when both of its files can be opened; otherwise it is left out of
        // this call's result.
        if (!meta.open(QIODevice::ReadOnly) || !eml.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject o = QJsonDocument::fromJson(meta.readAll()).object();
        Received r;
        r.mailFrom = o.value(QStringLiteral("mail_from")).toString();
        for (const auto& v : o.value(QStringLiteral("rcpt_tos")).toArray())
            r.rcptTos << v.toString();
        r.connection = o.value(QStringLiteral("connection")).toInt();
        r.tls = o.value(QStringLiteral("tls")).toBool();
        r.login = o.value(QStringLiteral("login")).toString();
        r.data = eml.readAll();
        list << r;
    }
    return list;
}

QStringList SmtpTestServer::heldRecipients() const
{
    return QDir(m_folder + QStringLiteral("/held")).entryList(QDir::Files, QDir::Name);
}

void SmtpTestServer::releaseHeld() const
{
    // The process id is 0 when the server is not running, and kill() with 0 would signal the
    // test's own process group.
    if (m_process->processId() > 0)
        ::kill(pid_t(m_process->processId()), SIGUSR1);
}

int SmtpTestServer::closedPort()
{
    QTcpServer probe;
    // Port 0 lets the system choose a free port; closing the probe then leaves that number without
    // a listener. A result of 0 means that no port could be had.
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const int port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace corvane::test
