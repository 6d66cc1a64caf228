/*
 * Creates the shared notifier on first use and returns that same object afterwards.
 */
#include "datastore/ChangeNotifier.h"

namespace corvane {

ChangeNotifier& ChangeNotifier::instance()
{
    static ChangeNotifier notifier;
    return notifier;
}

} // namespace corvane
