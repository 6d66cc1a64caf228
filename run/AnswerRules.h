#pragma once

namespace corvane {

/// What the send engine does with one server answer to one lane.
enum class AnswerAction {
    BeginSend,       // connected: the lane's copy goes to the server
    Record,          // the copy was accepted: record it before the lane's next copy may end
    HandBack,        // the run is stopping: the member goes back unsent, for the next Start
    RetryLater,      // "try later" or a dropped line: the member waits for the policy's pause
    SuppressRefused, // refused for good and the policy skips such members: suppress, go on
    Fail,            // the member was not sent and will not be in this run: the run fails
    RenewLogin,      // the sign-in's token was refused: connect again with a renewed one
    AccountRefused,  // the account cannot log in as it stands (no passwords taken): run stops
    SenderRefused,   // the server refused the account (its quota, its rate, a block): the run
                     // waits or stops, and the member goes again, never counted as failed
};

/// The operation a lane was waiting for when the answer came.
enum class AnsweredStep { Connect, Send };

/// One answer as the engine sees it.
struct Answer
{
    AnsweredStep step = AnsweredStep::Send;
    bool stopping = false;         // Stop was asked for and the run winds down
    int code = 0;                  // the session's result code (SmtpResult)
    int reply = 0;                 // the server's last reply code
    bool reachedServer = false;    // a connection of this run was made before
    bool skipRefused = false;      // the policy skips (and suppresses) members refused for good
    bool passwordsRefused = false; // the login with a password was refused: none are taken
    bool tokenRefused = false;     // the login with the sign-in's token was refused
    bool aboutSender = false;      // the refusal is about the account, not the member
};

/// What an answer does, decided in one place from the answer alone (no engine state beside
/// it), as the rows of AnswerRules.cpp say.
AnswerAction decideAnswer(const Answer& answer);

/// Whether an answer is worth trying again after a pause: the server said "try later", the
/// connection dropped, or the server this run already reached cannot be reached now
/// (restarted, or the network blinked). Unreachable at the run's first connect, the server's
/// settings are wrong.
bool isTemporaryAnswer(const Answer& answer);

} // namespace corvane
