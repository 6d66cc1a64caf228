#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace corvane {

/// Ways from one subsystem's windows into the windows of a subsystem that builds on it, so
/// that a window never includes the windows above it: the broadcast manager opens the list
/// editor and the delivery windows through here. The main window holds the routes
/// (mdiList::routes); the subsystem owning the target window fills its route in a plain
/// function (registerListRoutes, registerDeliveryRoutes), and the window that takes a route
/// gets the routes from its opener. An empty route does nothing.
struct WindowRoutes
{
    /// The broadcast entry a route opens a window on: its key (group, list, message file) and
    /// how far it got (the TotalSent text and the number of members of its list).
    struct Entry
    {
        QString group;
        QString list;
        QString message;
        QString totalSent;
        long long listCount = 0;
    };

    /// Shows the list editor on a list (reloading it when it is open already).
    std::function<void(const QString& list)> openListEditor;
    /// Opens the broadcast status window (frmBroadStatus) on the entry, to send it from its
    /// first member.
    std::function<void(QWidget* opener, const Entry& entry)> openSendWindow;
    /// Opens the restart window (frmBroadResend) on the entry.
    std::function<void(QWidget* opener, const Entry& entry)> openResendWindow;
    /// The windows of one broadcast entry, named by group, list and message: "Check before
    /// sending", "Send a test copy" and the broadcast's report.
    using EntryRoute = std::function<void(QWidget* opener, const QString& group,
                                          const QString& list, const QString& message)>;
    EntryRoute openPreflightWindow;
    EntryRoute openTestCopyWindow;
    EntryRoute openReportWindow;
    /// "Preview as received" of an entry: the copy of the list's first member.
    EntryRoute openReceivedPreviewWindow;
    /// "Preview as received" of a message being edited (HTML, or plain text), merged with the
    /// first member of a list; its pictures are read from folder.
    std::function<void(QWidget* opener, const QString& message, bool isHtml, const QString& list,
                       const QString& folder)>
        openMessagePreviewWindow;
};

} // namespace corvane
