// Hands the broadcast manager's "Send this message", "Restart or resend this message", "Check
// before sending", "Send a test copy", "Broadcast report" and "Preview as received" to the
// delivery windows, and the message editors' "Preview as received" too.
#include "run/ui/DeliveryCommands.h"

#include "preflight/ui/frmPreflight.h"
#include "reports/ui/frmBroadReport.h"
#include "run/ui/frmBroadResend.h"
#include "run/ui/frmBroadStatus.h"
#include "run/ui/frmReceivedPreview.h"
#include "run/ui/frmSendTest.h"
#include "shell/ui/WindowRoutes.h"

#include <QDialog>
#include <QTimer>

namespace corvane {
namespace {

// Opens a window of one entry, not modal, deleted when closed.
template <class Window>
Window* openForEntry(QWidget* opener, const QString& group, const QString& list,
                     const QString& message)
{
    auto* window = new Window(EntryKey{group, list, message}, opener);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->raise();
    return window;
}

void showPreview(QWidget* opener, const ReceivedCopy& copy, const QString& caption)
{
    auto* window = new frmReceivedPreview(copy, caption, opener);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->raise();
}

} // namespace

void registerDeliveryRoutes(WindowRoutes& routes, const SendEngineParts& parts)
{
    routes.openSendWindow = [parts](QWidget* opener, const WindowRoutes::Entry& entry) {
        frmBroadStatus status({entry.group, entry.list, entry.message}, SendMode::FromFirst, opener,
                              parts);
        status.exec();
    };
    routes.openResendWindow = [parts](QWidget* opener, const WindowRoutes::Entry& entry) {
        auto* dialog = new frmBroadResend({entry.group, entry.list, entry.message}, entry.totalSent,
                                          entry.listCount, opener, parts);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setModal(true);
        dialog->show();
    };
    routes.openPreflightWindow = [](QWidget* opener, const QString& group, const QString& list,
                                    const QString& message) {
        frmPreflight* window = openForEntry<frmPreflight>(opener, group, list, message);
        // The checks ask the DNS and the mail server: the window shows first.
        QTimer::singleShot(0, window, &frmPreflight::runChecks);
    };
    routes.openTestCopyWindow = [](QWidget* opener, const QString& group, const QString& list,
                                   const QString& message) {
        openForEntry<frmSendTest>(opener, group, list, message);
    };
    routes.openReportWindow = [](QWidget* opener, const QString& group, const QString& list,
                                 const QString& message) {
        openForEntry<frmBroadReport>(opener, group, list, message);
    };
    routes.openReceivedPreviewWindow = [](QWidget* opener, const QString& group,
                                          const QString& list, const QString& message) {
        showPreview(opener, ReceivedCopy::ofEntry({group, list, message}), message);
    };
    routes.openMessagePreviewWindow = [](QWidget* opener, const QString& message, bool isHtml,
                                         const QString& list, const QString& folder) {
        showPreview(opener, ReceivedCopy::ofMessage(message, isHtml, list, folder), list);
    };
}

} // namespace corvane
