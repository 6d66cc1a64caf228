// The Message Manager menu's text editor and delete window (the broadcast manager's menu
// runs the same commands).
#include "messages/ui/frmOpDelMsg.h"
#include "messages/ui/frmTextMsg.h"
#include "shell/ui/MenuCommands.h"

namespace corvane {
namespace {

const MenuCommand textMessage(QStringLiteral("mnuText"), [](mdiList&) { frmTextMsg::open(); });
const MenuCommand deleteMessage(QStringLiteral("mnuOpen2"), [](mdiList&) { frmOpDelMsg::open(); });

} // namespace
} // namespace corvane
