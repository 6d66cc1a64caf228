#include "run/ui/frmSendTest.h"

#include "core/Error.h"
#include "run/TestCopy.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowToolbox.h"
#include "transport/SmtpLogLines.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {
namespace {

const QString Title = QStringLiteral("Send a test copy");

} // namespace

frmSendTest::frmSendTest(const EntryKey& entry, QWidget* parent)
    : QDialog(parent)
    , m_entry(entry)
{
    setObjectName(QStringLiteral("frmSendTest"));
    setWindowTitle(Title + QStringLiteral(" - ") + entry.message);
    txtTo = new QLineEdit(this);
    txtTo->setObjectName(QStringLiteral("txtTo"));
    txtTo->setPlaceholderText(QStringLiteral("your own address"));
    txtMember = new QLineEdit(this);
    txtMember->setObjectName(QStringLiteral("txtMember"));
    txtMember->setPlaceholderText(QStringLiteral("the first member of %1").arg(entry.list));
    lstLog = new QListWidget(this);
    lstLog->setObjectName(QStringLiteral("lstLog"));
    cmdSendCopy = new QPushButton(QStringLiteral("Send"), this);
    cmdSendCopy->setObjectName(QStringLiteral("cmdSendCopy"));
    cmdSendCopy->setDefault(true);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Send to:"), txtTo);
    form->addRow(QStringLiteral("Merged for member:"), txtMember);
    auto* note = new QLabel(QStringLiteral("One copy, built and signed as the broadcast's copies; "
                                           "nothing is recorded."),
                            this);
    note->setWordWrap(true);
    auto* buttons = WindowToolbox::buttonRow({cmdSendCopy, cmdClose});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(lstLog, 1);
    layout->addLayout(buttons);
    resize(620, 380);

    connect(cmdSendCopy, &QPushButton::clicked, this, &frmSendTest::sendCopy);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
}

bool frmSendTest::sendCopy()
{
    lstLog->clear();
    TestCopy::Request request{m_entry, txtTo->text(), txtMember->text()};
    cmdSendCopy->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool sent = false;
    try {
        TestCopy::send(request, [this](const QString& line) {
            lstLog->addItem(SmtpLogLines::oneLine(line));
            lstLog->scrollToBottom();
        });
        sent = true;
    } catch (const Error& error) {
        QApplication::restoreOverrideCursor();
        cmdSendCopy->setEnabled(true);
        Dialogs::warning(this, error.fullText(), Title);
        return false;
    }
    QApplication::restoreOverrideCursor();
    cmdSendCopy->setEnabled(true);
    return sent;
}

} // namespace corvane
