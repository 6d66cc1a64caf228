#pragma once

#include "broadcast/EntryService.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace corvane {

/// "Send a test copy": one copy of the entry, merged for a member (the first when none is
/// named), sent to an address of the sender's; the dialogue with the server is shown. Nothing is
/// recorded.
class frmSendTest : public QDialog
{
    Q_OBJECT
public:
    explicit frmSendTest(const EntryKey& entry, QWidget* parent = nullptr);

    /// Sends as the Send button does; true when the server took the copy.
    bool sendCopy();

    QLineEdit* txtTo = nullptr;
    QLineEdit* txtMember = nullptr;
    QListWidget* lstLog = nullptr;
    QPushButton* cmdSendCopy = nullptr;
    QPushButton* cmdClose = nullptr;

private:
    EntryKey m_entry;
};

} // namespace corvane
