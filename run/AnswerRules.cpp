#include "run/AnswerRules.h"

#include "transport/SmtpResult.h"

#include <array>

namespace corvane {

namespace {

enum class When { Any, Yes, No };

bool matches(When when, bool value)
{
    return when == When::Any || (when == When::Yes) == value;
}

// One row: the answer it applies to and what it does. The first row that matches decides.
struct Rule
{
    AnsweredStep step;
    When stopping;
    When accepted;  // the session's code is Ok
    When permanent; // the server refused the recipient for good
    When temporary; // isTemporaryAnswer
    When skipRefused;
    When passwordsRefused;
    When tokenRefused;
    AnswerAction action;
};

using W = When;
using A = AnswerAction;
constexpr AnsweredStep Connect = AnsweredStep::Connect;
constexpr AnsweredStep Send = AnsweredStep::Send;

// clang-format off
constexpr std::array Rules = {
    //    step     stopping accepted permanent temporary skip    no pwd  token   action
    // A connect answered while stopping: whatever it says, nothing is sent any more.
    Rule{Connect, W::Yes,  W::Any,  W::Any,   W::Any,   W::Any, W::Any, W::Any, A::HandBack},
    Rule{Connect, W::No,   W::Yes,  W::Any,   W::Any,   W::Any, W::Any, W::Any, A::BeginSend},
    // The provider takes no passwords: no member's fault, the account must sign in.
    Rule{Connect, W::No,   W::No,   W::Any,   W::Any,   W::Any, W::Yes, W::Any, A::AccountRefused},
    Rule{Connect, W::No,   W::No,   W::Any,   W::Any,   W::Any, W::No,  W::Yes, A::RenewLogin},
    Rule{Connect, W::No,   W::No,   W::Any,   W::Yes,   W::Any, W::No,  W::No,  A::RetryLater},
    Rule{Connect, W::No,   W::No,   W::Any,   W::No,    W::Any, W::No,  W::No,  A::Fail},
    // A copy in flight keeps its answer, also while stopping: accepted is recorded.
    Rule{Send,    W::Any,  W::Yes,  W::Any,   W::Any,   W::Any, W::Any, W::Any, A::Record},
    Rule{Send,    W::Any,  W::No,   W::Yes,   W::Any,   W::Yes, W::Any, W::Any, A::SuppressRefused},
    // "Try later" while stopping is not tried again: the run must come to rest.
    Rule{Send,    W::Yes,  W::No,   W::Any,   W::Yes,   W::Any, W::Any, W::Any, A::HandBack},
    Rule{Send,    W::No,   W::No,   W::Any,   W::Yes,   W::Any, W::Any, W::Any, A::RetryLater},
    Rule{Send,    W::Any,  W::No,   W::Any,   W::No,    W::Any, W::Any, W::Any, A::Fail},
};
// clang-format on

} // namespace

bool isTemporaryAnswer(const Answer& answer)
{
    return SmtpResult::isTemporary(answer.code, answer.reply) ||
           (answer.reachedServer && SmtpResult::isUnreachable(answer.code));
}

AnswerAction decideAnswer(const Answer& answer)
{
    const bool accepted = answer.code == SmtpResult::Ok;
    const bool permanent = !accepted && SmtpResult::isPermanentRefusal(answer.code, answer.reply);
    const bool temporary = !accepted && isTemporaryAnswer(answer);
    for (const Rule& rule : Rules) {
        if (rule.step == answer.step && matches(rule.stopping, answer.stopping) &&
            matches(rule.accepted, accepted) && matches(rule.permanent, permanent) &&
            matches(rule.temporary, temporary) && matches(rule.skipRefused, answer.skipRefused) &&
            matches(rule.passwordsRefused, answer.passwordsRefused) &&
            matches(rule.tokenRefused, answer.tokenRefused))
            return rule.action;
    }
    return AnswerAction::Fail; // the rows cover every answer; never reached
}

} // namespace corvane
