// Hands the broadcast manager's "Send this message" and "Restart or resend this message" to
// the delivery windows.
#include "delivery/ui/DeliveryCommands.h"

#include "delivery/ui/frmBroadResend.h"
#include "delivery/ui/frmBroadStatus.h"
#include "shell/ui/WindowRoutes.h"

#include <QDialog>

namespace corvane {

void registerDeliveryRoutes(WindowRoutes& routes)
{
    routes.openSendWindow = [](QWidget* opener, const WindowRoutes::Entry& entry) {
        frmBroadStatus status({entry.group, entry.list, entry.message}, SendMode::FromFirst,
                              opener);
        status.exec();
    };
    routes.openResendWindow = [](QWidget* opener, const WindowRoutes::Entry& entry) {
        auto* dialog = new frmBroadResend({entry.group, entry.list, entry.message}, entry.totalSent,
                                          entry.listCount, opener);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setModal(true);
        dialog->show();
    };
}

} // namespace corvane
