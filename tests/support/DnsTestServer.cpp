/*
 * Runs the Python DNS script as a child process for as long as a DnsTestServer object lives. Both
 * the public constructor and silent() lead to the private constructor, which builds the arguments,
 * starts the process and waits for its port. A failed start does not throw: the port stays 0 and
 * the error text is set, so a test checks isRunning() before it uses the address.
 */
#include "support/DnsTestServer.h"

#include "support/ScratchFiles.h"
#include "support/TestScript.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

namespace corvane::test {
namespace {

constexpr int StartLimitMs = 30000;

QString newZoneFile(const QString& zone)
{
    // Takes the first free number, so a second server keeps its own zone: if dns-zone-1.txt
    // exists, dns-zone-2.txt is written.
    for (int n = 1;; ++n) {
        const QString path = scratchPath(QStringLiteral("dns-zone-%1.txt").arg(n));
        if (!QFile::exists(path)) {
            writeBytes(path, zone.toUtf8());
            return path;
        }
    }
}

} // namespace

DnsTestServer::DnsTestServer(const QString& zone, const QList<LateName>& lateNames)
    : DnsTestServer(zone, false, lateNames)
{
}

std::unique_ptr<DnsTestServer> DnsTestServer::silent()
{
    // std::make_unique cannot call a private constructor, so the object is created with new.
    return std::unique_ptr<DnsTestServer>(new DnsTestServer(QString(), true, {}));
}

DnsTestServer::DnsTestServer(const QString& zone, bool silent, const QList<LateName>& lateNames)
    : m_process(std::make_unique<QProcess>())
{
    QStringList args{QStringLiteral(CORVANE_TEST_SCRIPTS_DIR "/dns_server.py")};
    if (silent)
        args << QStringLiteral("--silent");
    else
        args << QStringLiteral("--zone") << newZoneFile(zone);
    // A name "slow.test" with 500 milliseconds becomes the two arguments --late and slow.test=500.
    for (const LateName& late : lateNames)
        args << QStringLiteral("--late")
             << QStringLiteral("%1=%2").arg(late.name).arg(late.milliseconds);
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->start(QStringLiteral("/usr/bin/python3"), args);
    if (!m_process->waitForStarted(StartLimitMs)) {
        m_error = QStringLiteral("python3 did not start: ") + m_process->errorString();
        return;
    }
    QByteArray output;
    m_port = waitForPort(*m_process, StartLimitMs, output);
    if (m_port != 0)
        return;
    m_error = QStringLiteral("the DNS test server did not start: ") +
              QString::fromUtf8(output + m_process->readAllStandardError());
}

DnsTestServer::~DnsTestServer()
{
    stopServer(*m_process, 5000);
}

QString DnsTestServer::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

void DnsTestServer::useAsResolver() const
{
    qputenv("CORVANE_DNS", address().toUtf8());
}

QString DnsTestServer::txtData(const QString& text)
{
    QStringList pieces;
    // A text of 300 characters gives pieces of 255 and 45. An empty text never enters the loop and
    // becomes one empty quoted string.
    for (qsizetype at = 0; at < text.size(); at += 255)
        pieces << QLatin1Char('"') + text.mid(at, 255) + QLatin1Char('"');
    return pieces.isEmpty() ? QStringLiteral("\"\"") : pieces.join(QLatin1Char(' '));
}

} // namespace corvane::test
