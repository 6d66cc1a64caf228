#include "run/EntrySending.h"

#include "core/Error.h"

namespace corvane {

EntrySending EntrySending::load(const EntryKey& key)
{
    EntrySending sending;
    if (!EntryService::find(key, sending.entry) || sending.entry.isListRow())
        throw Error(ErrorCode::InvalidArgument,
                    QStringLiteral("The broadcast entry %1 / %2 / %3 does not exist.")
                        .arg(key.group, key.list, key.message));
    const std::optional<DeliveryAccount> account =
        AccountService::find(sending.entry.deliveryAccount);
    if (!account)
        throw Error(ErrorCode::InvalidArgument,
                    QStringLiteral("The broadcast delivery account %1 no longer exists.")
                        .arg(sending.entry.deliveryAccount));
    sending.account = *account;
    return sending;
}

} // namespace corvane
