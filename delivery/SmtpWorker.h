#pragma once

#include "delivery/MimeMessage.h"
#include "delivery/SmtpServerSettings.h"
#include "delivery/SmtpTranscript.h"

#include <QFile>
#include <QObject>

#include <curl/curl.h>

#include <atomic>
#include <memory>

namespace corvane {

class MimeStream;

/// One piece of work for the worker thread.
struct SmtpJob
{
    enum class Kind { Connect, Send, Close };
    Kind kind = Kind::Connect;
    quint64 id = 0;
    SmtpServerSettings settings;
    QString logFile;
    std::shared_ptr<const MimeMessage> message;
};

/// The libcurl side of SmtpSession, living on the session's worker thread: keeps one easy
/// handle (and so one server connection) from a connect to the close, and reports log lines,
/// progress and results as signals (queued to the session's thread). Internal to SmtpSession.
class SmtpWorker : public QObject
{
    Q_OBJECT
public:
    explicit SmtpWorker(std::shared_ptr<std::atomic<quint64>> cancelUpTo);
    ~SmtpWorker() override;

    /// Runs one job on the calling (worker) thread and emits finished.
    void run(const SmtpJob& job);

signals:
    void logLine(const QString& line);
    void progress(qint64 complete, qint64 total);
    void finished(quint64 id, int kind, int code);

private:
    int connect(const SmtpJob& job);
    int send(const SmtpJob& job);
    void close();
    bool applySettings(const SmtpJob& job);
    int perform(const SmtpJob& job, bool sending);
    void note(const QString& text);
    /// Writes lines to the session log file and, when toWindow, hands them on as log lines.
    void writeLog(const QStringList& lines, bool toWindow = true);
    void openLog(const QString& path);

    static int onDebug(CURL* handle, curl_infotype type, char* data, size_t size, void* self);
    static size_t onRead(char* buffer, size_t size, size_t count, void* self);
    static size_t onWrite(char* data, size_t size, size_t count, void* self);
    static int onTransferInfo(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    std::shared_ptr<std::atomic<quint64>> m_cancelUpTo;
    CURL* m_curl = nullptr; // kept between jobs for connection reuse
    curl_slist* m_recipients = nullptr;
    SmtpTranscript m_transcript;
    QFile m_log;
    quint64 m_jobId = 0;
    MimeStream* m_stream = nullptr; // the message being sent
    char m_errorText[256] = {};     // CURL_ERROR_SIZE
    qint64 m_stampSecond = -1;   // the second m_stamp shows
    QByteArray m_stamp;
};

} // namespace corvane
