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
    When aboutSender;
    AnswerAction action;
};

using W = When;
using A = AnswerAction;
constexpr AnsweredStep Connect = AnsweredStep::Connect;
constexpr AnsweredStep Send = AnsweredStep::Send;

// clang-format off
constexpr std::array Rules = {
    //    step     stopping accepted permanent temporary skip    no pwd  token   sender  action
    // A connect answered while stopping: whatever it says, nothing is sent any more.
    Rule{Connect, W::Yes,  W::Any,  W::Any,   W::Any,   W::Any, W::Any, W::Any, W::Any, A::HandBack},
    Rule{Connect, W::No,   W::Yes,  W::Any,   W::Any,   W::Any, W::Any, W::Any, W::Any, A::BeginSend},
    // The account's quota, rate or a block: no member's fault.
    Rule{Connect, W::No,   W::No,   W::Any,   W::Any,   W::Any, W::Any, W::Any, W::Yes, A::SenderRefused},
    // The provider takes no passwords: the account must sign in.
    Rule{Connect, W::No,   W::No,   W::Any,   W::Any,   W::Any, W::Yes, W::Any, W::No,  A::AccountRefused},
    Rule{Connect, W::No,   W::No,   W::Any,   W::Any,   W::Any, W::No,  W::Yes, W::No,  A::RenewLogin},
    Rule{Connect, W::No,   W::No,   W::Any,   W::Yes,   W::Any, W::No,  W::No,  W::No,  A::RetryLater},
    Rule{Connect, W::No,   W::No,   W::Any,   W::No,    W::Any, W::No,  W::No,  W::No,  A::Fail},
    // A copy in flight keeps its answer, also while stopping: accepted is recorded.
    Rule{Send,    W::Any,  W::Yes,  W::Any,   W::Any,   W::Any, W::Any, W::Any, W::Any, A::Record},
    Rule{Send,    W::Any,  W::No,   W::Any,   W::Any,   W::Any, W::Any, W::Any, W::Yes, A::SenderRefused},
    Rule{Send,    W::Any,  W::No,   W::Yes,   W::Any,   W::Yes, W::Any, W::Any, W::No,  A::SuppressRefused},
    // "Try later" while stopping is not tried again: the run must come to rest.
    Rule{Send,    W::Yes,  W::No,   W::Any,   W::Yes,   W::Any, W::Any, W::Any, W::No,  A::HandBack},
    Rule{Send,    W::No,   W::No,   W::Any,   W::Yes,   W::Any, W::Any, W::Any, W::No,  A::RetryLater},
    Rule{Send,    W::Any,  W::No,   W::Any,   W::No,    W::Any, W::Any, W::Any, W::No,  A::Fail},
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
            matches(rule.tokenRefused, answer.tokenRefused) &&
            matches(rule.aboutSender, answer.aboutSender))
            return rule.action;
    }
    return AnswerAction::Fail; // the rows cover every answer; never reached
}

} // namespace corvane
