#include "run/ui/SmtpDialogueView.h"

#include "core/AppFolder.h"
#include "shell/ui/WindowToolbox.h"

#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace corvane {
namespace {

constexpr qint64 ShownBytes = 1024 * 1024;

} // namespace

SmtpDialogueView::SmtpDialogueView(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SmtpDialogueView"));
    setWindowTitle(QStringLiteral("SMTP dialogue"));
    txtDialogue = new QPlainTextEdit(this);
    txtDialogue->setObjectName(QStringLiteral("txtDialogue"));
    txtDialogue->setReadOnly(true);
    txtDialogue->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtDialogue->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    cmdReload = new QPushButton(QStringLiteral("Reload"), this);
    cmdReload->setObjectName(QStringLiteral("cmdReload"));
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    auto* buttons = WindowToolbox::buttonRow({cmdReload, cmdClose});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtDialogue, 1);
    layout->addLayout(buttons);
    resize(720, 480);
    connect(cmdReload, &QPushButton::clicked, this, &SmtpDialogueView::reload);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    reload();
}

void SmtpDialogueView::reload()
{
    QFile log(AppFolder::file(QStringLiteral("emaillog.txt")));
    if (!log.open(QIODevice::ReadOnly)) {
        txtDialogue->setPlainText(QStringLiteral("No SMTP dialogue yet."));
        return;
    }
    if (log.size() > ShownBytes)
        log.seek(log.size() - ShownBytes);
    txtDialogue->setPlainText(QString::fromUtf8(log.readAll()));
    txtDialogue->verticalScrollBar()->setValue(txtDialogue->verticalScrollBar()->maximum());
}

} // namespace corvane
