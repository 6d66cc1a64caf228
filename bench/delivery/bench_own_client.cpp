// The program's own SMTP client alone: N connections of SmtpTransport (all on the one shared
// transport thread), each sending the same 1 KB personal copy to one recipient again and again
// the way the send engine drives a lane: every copy after the first with its end held until
// the one before it has its answer. No merge, no record: the floor the engine stands on.
// Usage: bench_own_client HOST PORT SESSIONS MESSAGES
#include "compose/MimeMessage.h"
#include "transport/SmtpServerSettings.h"
#include "transport/SmtpTransport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace corvane;

namespace {

MimeMessage copyFor(int n)
{
    MimeMessage m;
    m.setSender(QStringLiteral("Club News"), QStringLiteral("news@club.example"));
    m.setRecipient(QStringLiteral("Member"), QStringLiteral("member%1@example.org").arg(n));
    m.setSubject(QStringLiteral("News"));
    m.setBodyText(
        QString(900, QLatin1Char('x'))
            .replace(QRegularExpression(QStringLiteral("(.{70})")), QStringLiteral("\\1\n")),
        MimeMessage::BodyFormat::PlainText);
    return m;
}

struct Lane
{
    SmtpTransport transport;
    int handedOver = 0;
    int answered = 0;
    int failed = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: bench_own_client HOST PORT SESSIONS MESSAGES\n");
        return 2;
    }
    SmtpServerSettings s;
    s.host = QString::fromLocal8Bit(argv[1]);
    s.port = std::atoi(argv[2]);
    s.security = ConnectionSecurity::None;
    const int sessions = std::atoi(argv[3]);
    const int messages = std::atoi(argv[4]);
    std::vector<std::unique_ptr<Lane>> lanes;
    int total = 0;
    int failures = 0;
    int done = 0;
    QElapsedTimer clock;
    for (int i = 0; i < sessions; ++i) {
        lanes.push_back(std::make_unique<Lane>());
        Lane* lane = lanes.back().get();
        const int share = messages / sessions + (i < messages % sessions ? 1 : 0);
        QObject::connect(&lane->transport, &MailTransport::connectFinished, &lane->transport,
                         [lane, share, &app, &done, &sessions](int code) {
                             if (code != 0) {
                                 std::fprintf(stderr, "connect failed: %d\n", code);
                                 app.exit(1);
                                 return;
                             }
                             if (share == 0 && ++done == sessions)
                                 app.quit();
                             lane->transport.beginSend(copyFor(lane->handedOver++));
                             if (lane->handedOver < share)
                                 lane->transport.beginHeldSend(copyFor(lane->handedOver++));
                         });
        QObject::connect(&lane->transport, &MailTransport::sendFinished, &lane->transport,
                         [lane, share, &app, &done, &sessions, &total, &failures](int code) {
                             ++lane->answered;
                             ++total;
                             if (code != 0)
                                 ++failures;
                             lane->transport.releaseHeld();
                             if (lane->handedOver < share)
                                 lane->transport.beginHeldSend(copyFor(lane->handedOver++));
                             if (lane->answered == share && ++done == sessions)
                                 app.quit();
                         });
    }
    clock.start();
    for (auto& lane : lanes)
        lane->transport.beginConnect(s);
    const int rc = app.exec();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    std::printf("%d copies in %.3f s: %.1f copies/s, %d failed\n", total, seconds,
                double(total) / seconds, failures);
    return rc != 0 || failures != 0 ? 1 : 0;
}
