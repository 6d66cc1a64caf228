#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct ub_result;

namespace corvane {

/// What one DNS question got back.
struct DnsAnswer
{
    enum class Status {
        Found,      // the name has records of the type asked for
        None,       // the name does not exist, or has no records of that type
        Unanswered, // no answer in time, or the server failed: nothing is known
        AliasLoop,  // the name is an alias (CNAME) whose chain leads back to itself
    };
    Status status = Status::Unanswered;
    /// TXT: each record's strings joined; MX: "PREFERENCE HOST"; A/AAAA: the addresses.
    QStringList records;
    /// For Unanswered and AliasLoop: why, in words.
    QString problem;

    bool found() const { return status == Status::Found; }
    bool unanswered() const { return status == Status::Unanswered; }
};

/// Asks DNS questions through libunbound, of the system's resolver (resolv.conf) or of the
/// server named by $CORVANE_DNS ("HOST:PORT"; tests always set it to a server of their own on
/// 127.0.0.1). Every question is answered within the time-out: a server that stays silent makes
/// it Unanswered, and once one question went unanswered the later ones are Unanswered at once,
/// so a dead resolver costs one time-out, not one per question.
class DnsResolver
{
public:
    /// server: "HOST:PORT", "HOST" (port 53) or "" for the system's resolver.
    explicit DnsResolver(const QString& server, int timeoutMs = 5000);
    ~DnsResolver();
    DnsResolver(const DnsResolver&) = delete;
    DnsResolver& operator=(const DnsResolver&) = delete;

    /// The server $CORVANE_DNS names, or "" for the system's resolver.
    static QString serverFromEnvironment();

    int timeoutMs() const { return m_timeoutMs; }

    DnsAnswer txt(const QString& name);
    DnsAnswer mx(const QString& name);
    /// The name's IPv4 and IPv6 addresses.
    DnsAnswer addresses(const QString& name);

private:
    using Result = std::unique_ptr<ub_result, void (*)(ub_result*)>;
    DnsAnswer query(const QString& name, int type);
    /// The resolver's answer, or null with problem saying why there is none.
    Result ask(const QString& name, int type, QString& problem);
    /// The alias chain from name when it leads back to itself ("a → b → a").
    std::optional<QString> aliasLoop(const QString& name);

    struct Context;
    std::unique_ptr<Context> m_context;
    int m_timeoutMs;
    QString m_setupProblem; // the resolver could not be set up: every answer says so
    bool m_gaveUp = false;  // a question went unanswered in time
};

} // namespace corvane
