// What the engine does with each server answer: one row per rule of the answer table, and the
// answers whose wrong handling would keep a stopping run from coming to rest.
#include "run/AnswerRules.h"
#include "transport/SmtpResult.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// One case: the fields of an Answer and the action expected for it. The rows are filled by
// position, so one that sets a later flag must also write out those before it.
struct Row
{
    const char* name;
    AnsweredStep step;
    // Stopping does not override everything: a temporary refusal or dropped line goes back, while
    // an accepted copy is still recorded and a final refusal still fails or is suppressed.
    bool stopping;
    int code;
    // Is 0 in the rows for a failed connect or a dropped line, unless the server gave a number.
    int reply;
    // Decides between two rows that are otherwise equal: a failed connect with reply 0 is retried
    // when this is true and fails when it is false.
    bool reachedServer;
    // Turns a 550 for a recipient from Fail into SuppressRefused; a 451 is retried with or without
    // it.
    bool skipRefused;
    AnswerAction action;
    // Changes a denied login from Fail to AccountRefused, but a stopping run still hands the copy
    // back.
    bool passwordsRefused = false;
    // Changes the same denied login, reply 535, from Fail to RenewLogin.
    bool tokenRefused = false;
    // Wins over the policy and over stopping during a send: a 550 with skipRefused set and a 421
    // while stopping both give SenderRefused, so the recipient is not suppressed for it.
    bool aboutSender = false;
};

constexpr AnsweredStep Connect = AnsweredStep::Connect;
constexpr AnsweredStep Send = AnsweredStep::Send;
using A = AnswerAction;
constexpr int Ok = SmtpResult::Ok;
// Covers temporary and final refusals alike: rows pair it with 421, 451 and 550, so the reply is
// needed to choose the action.
constexpr int Refused = SmtpResult::RecipientRefused;
constexpr int Dropped = SmtpResult::SocketError;
constexpr int Unreachable = SmtpResult::ConnectFailed;
constexpr int LoginDenied = SmtpResult::AuthFailed;

// clang-format off
const Row Rows[] = {
    // name                                   step     stop   code         reply reach  skip  action
    {"connect answered while stopping",       Connect, true,  Ok,          220,  true,  false, A::HandBack},
    {"failed connect while stopping",         Connect, true,  Unreachable, 0,    true,  false, A::HandBack},
    {"connected",                             Connect, false, Ok,          250,  false, false, A::BeginSend},
    {"greeting says try later",               Connect, false, Unreachable, 421,  false, false, A::RetryLater},
    {"server gone after the run reached it",  Connect, false, Unreachable, 0,    true,  false, A::RetryLater},
    {"unreachable at the first connect",      Connect, false, Unreachable, 0,    false, false, A::Fail},
    {"login denied",                          Connect, false, LoginDenied, 535,  true,  false, A::Fail},
    {"provider takes no passwords",           Connect, false, LoginDenied, 535,  true,  false, A::AccountRefused, true},
    {"no passwords, while stopping",          Connect, true,  LoginDenied, 535,  true,  false, A::HandBack, true},
    {"sign-in token refused",                 Connect, false, LoginDenied, 535,  true,  false, A::RenewLogin, false, true},
    {"account blocked at the connect",        Connect, false, Unreachable, 550,  true,  false, A::SenderRefused, false, false, true},
    {"daily quota used",                      Send,    false, Refused,     550,  true,  true,  A::SenderRefused, false, false, true},
    {"rate limited while stopping",           Send,    true,  Refused,     421,  true,  false, A::SenderRefused, false, false, true},
    {"accepted",                              Send,    false, Ok,          250,  true,  false, A::Record},
    {"accepted while stopping is recorded",   Send,    true,  Ok,          250,  true,  false, A::Record},
    {"refused for good, policy skips",        Send,    false, Refused,     550,  true,  true,  A::SuppressRefused},
    {"refused while stopping, policy skips",  Send,    true,  Refused,     550,  true,  true,  A::SuppressRefused},
    {"try later while stopping goes back",    Send,    true,  Refused,     451,  true,  false, A::HandBack},
    {"dropped line while stopping goes back", Send,    true,  Dropped,     0,    true,  false, A::HandBack},
    {"try later",                             Send,    false, Refused,     451,  true,  false, A::RetryLater},
    {"try later, policy skips refusals",      Send,    false, Refused,     451,  true,  true,  A::RetryLater},
    {"dropped line",                          Send,    false, Dropped,     0,    true,  false, A::RetryLater},
    {"refused for good",                      Send,    false, Refused,     550,  true,  false, A::Fail},
    {"refused for good while stopping",       Send,    true,  Refused,     550,  true,  false, A::Fail},
};
// clang-format on

} // namespace

TEST(AnswerRules, EachAnswerDoesWhatItsRowSays)
{
    for (const Row& row : Rows) {
        // Built anew for each row, so no flag carries over from the one before.
        Answer answer;
        answer.step = row.step;
        answer.stopping = row.stopping;
        answer.code = row.code;
        answer.reply = row.reply;
        answer.reachedServer = row.reachedServer;
        answer.skipRefused = row.skipRefused;
        answer.passwordsRefused = row.passwordsRefused;
        answer.tokenRefused = row.tokenRefused;
        answer.aboutSender = row.aboutSender;
        // An EXPECT with the row's name lets the loop go on, so one run shows each failing row.
        EXPECT_EQ(decideAnswer(answer), row.action) << row.name;
    }
}
