// The floor a libcurl sender stands on: N SMTP sessions, one thread and one easy handle (one
// kept connection) each, sending the same 1 KB message to one recipient again and again, with
// nothing else done per message: no merge, no MIME, no record. corvane-cli sends through
// libcurl the same way, so its figures are read against these as well as against smtp-source.
// Usage: bench_curl_sessions URL SESSIONS MESSAGES
#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Session
{
    const std::string* body = nullptr;
    size_t position = 0;
    int left = 0;
    bool failed = false;
};

size_t readBody(char* buffer, size_t size, size_t count, void* data)
{
    auto* session = static_cast<Session*>(data);
    const size_t n = std::min(size * count, session->body->size() - session->position);
    std::memcpy(buffer, session->body->data() + session->position, n);
    session->position += n;
    return n;
}

void run(const char* url, Session& session)
{
    CURL* curl = curl_easy_init();
    curl_slist* recipients = curl_slist_append(nullptr, "<member@example.org>");
    curl_easy_setopt(curl, CURLOPT_URL, url);
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, "<news@club.example>");
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &readBody);
    curl_easy_setopt(curl, CURLOPT_READDATA, &session);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(session.body->size()));
    for (; session.left > 0 && !session.failed; --session.left) {
        session.position = 0;
        session.failed = curl_easy_perform(curl) != CURLE_OK;
    }
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s URL SESSIONS MESSAGES\n", argv[0]);
        return 2;
    }
    const int sessions = std::max(1, std::atoi(argv[2]));
    const int messages = std::max(0, std::atoi(argv[3]));
    std::string body = "Subject: bench\r\n\r\n";
    while (body.size() < 1024)
        body += "The club meets on Friday evening in the old library; bring a friend.\r\n";
    curl_global_init(CURL_GLOBAL_DEFAULT);
    std::vector<Session> all(static_cast<size_t>(sessions));
    std::vector<std::thread> threads;
    for (int i = 0; i < sessions; ++i) {
        all[size_t(i)].body = &body;
        all[size_t(i)].left = messages / sessions + (i < messages % sessions ? 1 : 0);
        threads.emplace_back(run, argv[1], std::ref(all[size_t(i)]));
    }
    for (std::thread& thread : threads)
        thread.join();
    curl_global_cleanup();
    const bool failed =
        std::any_of(all.begin(), all.end(), [](const Session& s) { return s.failed; });
    if (failed)
        std::fprintf(stderr, "a message was not accepted\n");
    return failed ? 1 : 0;
}
