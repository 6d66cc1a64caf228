#pragma once

namespace corvane {

struct WindowRoutes;

/// Fills the routes from the broadcast manager to the send and restart windows.
void registerDeliveryRoutes(WindowRoutes& routes);

} // namespace corvane
