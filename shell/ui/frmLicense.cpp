/*
 * Builds a fixed-size window around a read-only text box and loads the licence as the
 * constructor's last step. RtfReader turns the RTF file into HTML, which the text box can display.
 */
#include "shell/ui/frmLicense.h"

#include "messages/RtfReader.h"
#include "shell/AppResources.h"
#include "shell/ui/WindowToolbox.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace corvane {

frmLicense::frmLicense(QWidget* parent)
    : QWidget(parent, Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmLicense"));
    setWindowTitle(QStringLiteral("License Information"));

    tcrtf = new QTextEdit(this);
    tcrtf->setObjectName(QStringLiteral("tcrtf"));
    tcrtf->setReadOnly(true);
    tcrtf->setLineWrapMode(QTextEdit::WidgetWidth);
    tcrtf->document()->setDocumentMargin(8);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = WindowToolbox::buttonRow({cmdClose});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tcrtf);
    layout->addLayout(buttons);
    // The window cannot grow, but the text box scrolls, so the length of the licence does not
    // matter to the layout.
    setFixedSize(560, 440);

    // The file is read once for each window created, so a changed file shows up at the next
    // opening.
    tcrtf->setHtml(RtfReader::fileToHtml(AppResources::licenseFile()));
}

} // namespace corvane
