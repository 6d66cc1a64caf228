#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace corvane {

/// Ways from one subsystem's windows into the windows of a subsystem that builds on it, so
/// that a window never includes the windows above it: the broadcast manager opens the list
/// editor and the delivery windows through here. The subsystem owning the target window
/// fills its route in a plain function (registerListRoutes, registerDeliveryRoutes) that the
/// program's main and the window-test harness call. An empty route does nothing.
struct WindowRoutes
{
    /// Shows the list editor on a list (reloading it when it is open already).
    std::function<void(const QString& list)> openListEditor;
    /// Opens the broadcast status window (frmBroadStatus) for the entry in hand; the session
    /// words name the entry and the send mode.
    std::function<void(QWidget* opener)> openSendWindow;
    /// Opens the restart window (frmBroadResend) for the entry in hand.
    std::function<void(QWidget* opener)> openResendWindow;
    /// The windows of one broadcast entry, named by group, list and message: "Check before
    /// sending", "Send a test copy" and the broadcast's report.
    using EntryRoute = std::function<void(QWidget* opener, const QString& group,
                                          const QString& list, const QString& message)>;
    EntryRoute openPreflightWindow;
    EntryRoute openTestCopyWindow;
    EntryRoute openReportWindow;

    /// The routes of the running program.
    static WindowRoutes& instance();
};

} // namespace corvane
