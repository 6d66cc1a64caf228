/*
 * Hands out one shared set of routes, built on first use.
 */
#include "shell/ui/WindowRoutes.h"

namespace corvane {

WindowRoutes& WindowRoutes::instance()
{
    static WindowRoutes routes;
    return routes;
}

} // namespace corvane
