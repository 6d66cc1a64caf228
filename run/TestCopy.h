#pragma once

#include "broadcast/EntryService.h"

#include <QString>

#include <functional>

namespace corvane {

/// One copy of a broadcast entry sent to the sender's own address before the broadcast, built
/// and signed exactly as the run builds its copies (CopyComposer), through the entry's account.
/// No member is marked sent, TotalSent and the report stay as they were; the copy counts against
/// the account's sending plan, as its provider counts it.
namespace TestCopy {

struct Request
{
    EntryKey entry;
    QString to;     // where the copy goes
    QString member; // whose values it is merged with; empty: the list's first member
};

/// Sends the copy; log gets the dialogue with the server and a closing line. The copy holds
/// the member's values, but its address fields (<<EmailAdd>>, To, the unsubscribe addresses)
/// name the test address, so nothing its reader does with it acts on the member. Throws Error
/// when the address is not one, the member is unknown, the copy cannot be made, or the server
/// does not take it.
void send(const Request& request, const std::function<void(const QString&)>& log);

} // namespace TestCopy
} // namespace corvane
