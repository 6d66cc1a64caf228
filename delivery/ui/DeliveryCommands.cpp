// Hands the broadcast manager's "Send this message" and "Restart or resend this message" to
// the delivery windows.
#include "broadcast/ui/DeliveryHooks.h"
#include "delivery/ui/frmBroadResend.h"
#include "delivery/ui/frmBroadStatus.h"

#include <QDialog>

namespace corvane {
namespace {

struct InstallDeliveryHooks
{
    InstallDeliveryHooks()
    {
        DeliveryHooks& hooks = DeliveryHooks::instance();
        hooks.openSendWindow = [](QWidget* manager) {
            frmBroadStatus status(manager);
            status.exec();
        };
        hooks.openResendWindow = [](QWidget* manager) {
            auto* dialog = new frmBroadResend(manager);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->setModal(true);
            dialog->show();
        };
    }
};

const InstallDeliveryHooks installed;

} // namespace
} // namespace corvane
