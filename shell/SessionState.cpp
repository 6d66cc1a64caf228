/*
 * Holds one shared state object, created on the first call of instance.
 */
#include "shell/SessionState.h"

namespace corvane {

SessionState& SessionState::instance()
{
    static SessionState state;
    return state;
}

void SessionState::clear()
{
    *this = SessionState();
}

void SessionState::clearMode()
{
    gMode.clear();
    gOrigin.clear();
}

} // namespace corvane
