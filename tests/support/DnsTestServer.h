#pragma once

#include <QList>
#include <QString>

#include <memory>

class QProcess;

namespace corvane::test {

/// The DNS server of the tests: tests/scripts/dns_server.py (dnslib) run by /usr/bin/python3 on
/// 127.0.0.1 and a free port, answering from a zone text ("name TTL IN TYPE data" lines), or
/// silent (it reads every question and answers none); chosen names may be answered late. Started by
/// the constructor (waits a bounded time for the port), stopped by its process id in the
/// destructor.
class DnsTestServer
{
public:
    /// A name whose questions are answered only after a delay, as a slow upstream server does.
    struct LateName
    {
        QString name;
        int milliseconds = 0;
    };

    /// A server answering from the zone text, the late names after their delay.
    explicit DnsTestServer(const QString& zone, const QList<LateName>& lateNames = {});
    /// A server that never answers.
    static std::unique_ptr<DnsTestServer> silent();
    ~DnsTestServer();
    DnsTestServer(const DnsTestServer&) = delete;
    DnsTestServer& operator=(const DnsTestServer&) = delete;

    bool isRunning() const { return m_port != 0; }
    QString error() const { return m_error; }
    int port() const { return m_port; }
    /// "127.0.0.1:PORT", as $CORVANE_DNS names a server.
    QString address() const;
    /// Points $CORVANE_DNS at this server for the rest of the test.
    void useAsResolver() const;

    /// A TXT record's data in zone form: split into quoted strings of at most 255 characters.
    static QString txtData(const QString& text);

private:
    DnsTestServer(const QString& zone, bool silent, const QList<LateName>& lateNames);

    std::unique_ptr<QProcess> m_process;
    QString m_error;
    int m_port = 0;
};

} // namespace corvane::test
