// account-test: tries a delivery account's server without sending anything.
#include "broadcast/AccountService.h"
#include "cli/CliCommand.h"
#include "transport/ConnectionTest.h"

namespace corvane::cli {
namespace {

int accountTest(Context& context)
{
    const Arguments args(context.words, {}, {});
    const std::optional<DeliveryAccount> account = namedAccount(context, args);
    if (!account)
        return 1;
    const ConnectionTest::Report report = ConnectionTest::run(*account);
    for (const ConnectionTest::Step& step : report.steps)
        context.out << ConnectionTest::line(step) << '\n';
    return report.passed() ? 0 : 1;
}

const Registration accountTestCommand(QStringLiteral("account-test"),
                                      QStringLiteral("account-test NAME"), accountTest);

} // namespace
} // namespace corvane::cli
