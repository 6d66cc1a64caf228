#pragma once

namespace corvane {

struct SendEngineParts;
struct WindowRoutes;

/// Fills the routes from the broadcast manager and the message editors to the delivery
/// windows (send, restart, checks, test copy, report, preview as received); the send engines
/// of the send and restart windows are made with parts.
void registerDeliveryRoutes(WindowRoutes& routes, const SendEngineParts& parts);

} // namespace corvane
