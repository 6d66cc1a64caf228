#pragma once

namespace corvane {

struct WindowRoutes;

/// Fills the routes from the broadcast manager and the message editors to the delivery
/// windows (send, restart, checks, test copy, report, preview as received).
void registerDeliveryRoutes(WindowRoutes& routes);

} // namespace corvane
