#pragma once

#include "compose/MimeMessage.h"
#include "transport/SmtpJobGate.h"
#include "transport/SmtpServerSettings.h"
#include "transport/SmtpTranscript.h"

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QStringList>

#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <optional>

namespace corvane {

class MimeStream;

/// What the worker has to tell since its last report: log lines for the window and the
/// latest byte progress (complete < 0 when there is none).
struct SmtpReport
{
    QStringList lines;
    qint64 complete = -1;
    qint64 total = -1;
    int replyCode = 0; // with a job's result: the server's reply to its last command
    QString reason;    // with a failed job's result: why, in words (SmtpResult::failureReason)
    QString replyText; // and that reply's text
    bool isEmpty() const { return lines.isEmpty() && complete < 0; }
};

/// One piece of work for the worker thread.
struct SmtpJob
{
    enum class Kind { Connect, Send, Close };
    Kind kind = Kind::Connect;
    quint64 id = 0;
    SmtpServerSettings settings;
    QString logFile;
    std::shared_ptr<const MimeMessage> message;
    bool holdEnd = false; // a send whose last byte waits for the gate's release
};

/// The libcurl side of SmtpSession, living on the session's worker thread: keeps one easy
/// handle (and so one server connection) from a connect to the close, and reports log lines,
/// progress and results as signals (queued to the session's thread). Internal to SmtpSession.
///
/// Log lines and progress are gathered and handed over with the job's result, or sooner when
/// a job runs long, so that a fast server costs one wake-up of the session's thread per
/// message instead of one per line.
class SmtpWorker : public QObject
{
    Q_OBJECT
public:
    explicit SmtpWorker(std::shared_ptr<SmtpJobGate> gate);
    ~SmtpWorker() override;

    /// Runs one job on the calling (worker) thread and emits finished.
    void run(const SmtpJob& job);

signals:
    /// Lines and progress of a job still running (sent at most every few tenths of a second).
    void reported(const corvane::SmtpReport& report);
    /// The job's result, with what was not reported yet.
    void finished(quint64 id, int kind, int code, const corvane::SmtpReport& report);

private:
    int connect(const SmtpJob& job);
    int send(const SmtpJob& job);
    void close();
    /// Shuts the connection's socket down so that libcurl's goodbye does not wait.
    void cutConnection();
    bool applySettings(const SmtpJob& job);
    int perform(const SmtpJob& job, bool sending);
    void note(const QString& text);
    /// Writes lines to the session log file and, when toWindow, hands them on as log lines.
    void writeLog(const QStringList& lines, bool toWindow = true);
    void openLog(const QString& path);
    void setProgress(qint64 complete, qint64 total);
    /// Hands over what was gathered when the last report is old enough.
    void reportIfDue();
    SmtpReport takeReport();

    static int onDebug(CURL* handle, curl_infotype type, char* data, size_t size, void* self);
    static size_t onRead(char* buffer, size_t size, size_t count, void* self);
    static size_t onWrite(char* data, size_t size, size_t count, void* self);
    static int onTransferInfo(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    /// Waits, before the last byte of a held message, for its release; false when the job was
    /// cancelled meanwhile or the wait ran longer than the server would wait for it.
    bool awaitRelease();

    std::shared_ptr<SmtpJobGate> m_gate;
    CURL* m_curl = nullptr; // kept between jobs for connection reuse
    curl_slist* m_recipients = nullptr;
    SmtpTranscript m_transcript;
    QFile m_log;
    quint64 m_jobId = 0;
    MimeStream* m_stream = nullptr; // the message being sent
    bool m_holdEnd = false;         // its last byte waits for the gate's release
    int m_timeoutSeconds = 0;       // of the job under way
    char m_errorText[256] = {};     // CURL_ERROR_SIZE
    qint64 m_stampSecond = -1;      // the second m_stamp shows
    QByteArray m_stamp;
    std::optional<SmtpServerSettings> m_applied; // what the easy handle was last set up with
    bool m_abandoned = false;                    // a transfer was cut short on this connection
    bool m_timedOut = false; // the server stopped answering during this operation
    SmtpReport m_report;     // gathered since the last report
    QString m_reason;        // why the job under way failed, "" while it has not
    QElapsedTimer m_sinceReport;
};

} // namespace corvane
