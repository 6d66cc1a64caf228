#pragma once

namespace corvane {

struct SendEngineParts;
struct WindowRoutes;

/// Fills the routes from the broadcast manager to the send and restart windows; their send
/// engines are made with parts.
void registerDeliveryRoutes(WindowRoutes& routes, const SendEngineParts& parts);

} // namespace corvane
