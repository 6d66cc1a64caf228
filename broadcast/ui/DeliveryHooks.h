#pragma once

#include <QWidget>

#include <functional>

namespace corvane {

/// Where the broadcast manager hands over to the delivery windows. The manager sets the
/// session words (gMode "sendmsg" for a send, the entry words for both) and then calls the
/// hook; the delivery windows install themselves here. An empty hook does nothing.
struct DeliveryHooks
{
    /// Opens the broadcast status window (frmBroadStatus) for the entry in hand.
    std::function<void(QWidget* manager)> openSendWindow;
    /// Opens the restart window (frmBroadResend) for the entry in hand.
    std::function<void(QWidget* manager)> openResendWindow;
    /// Shows the list editor on gCurrentList (reloading it when it is open already).
    std::function<void(QWidget* manager)> openListEditor;

    static DeliveryHooks& instance();
};

} // namespace corvane
