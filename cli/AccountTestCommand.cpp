// account-test: tries a delivery account's server without sending anything.
#include "broadcast/AccountService.h"
#include "cli/CliCommand.h"
#include "transport/ConnectionTest.h"

namespace corvane::cli {
namespace {

int accountTest(Context& context)
{
    const Arguments args(context.words, {}, {});
    const QString name = args.required(0, QStringLiteral("NAME"));
    if (args.positional().size() > 1)
        throw UsageError{QStringLiteral("too many arguments")};
    const std::optional<DeliveryAccount> account = AccountService::find(name);
    if (!account) {
        context.err
            << QStringLiteral("The broadcast delivery account '%1' does not exist.").arg(name)
            << '\n';
        return 1;
    }
    const ConnectionTest::Report report = ConnectionTest::run(*account);
    for (const ConnectionTest::Step& step : report.steps)
        context.out << ConnectionTest::line(step) << '\n';
    return report.passed() ? 0 : 1;
}

const Registration accountTestCommand(QStringLiteral("account-test"),
                                      QStringLiteral("account-test NAME"), accountTest);

} // namespace
} // namespace corvane::cli
