#pragma once

#include "broadcast/AccountService.h"
#include "broadcast/EntryService.h"

namespace corvane {

/// A broadcast entry with the delivery account it is sent through.
struct EntrySending
{
    BroadcastEntry entry;
    DeliveryAccount account;

    /// Reads the message row and its account. Throws Error when the entry is not a message row
    /// or its account no longer exists.
    static EntrySending load(const EntryKey& key);
};

} // namespace corvane
