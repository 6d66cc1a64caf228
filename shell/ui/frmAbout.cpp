/*
 * Builds the whole About box in its constructor, with the version read from ProgramInfo at that
 * moment. The box opens no other window itself: the licence and support buttons emit a signal and
 * then close it, which leaves the next step to the opener. Its size is set by the layout and so
 * follows the fonts and texts.
 */
#include "shell/ui/frmAbout.h"

#include "core/Error.h"
#include "shell/ProgramInfo.h"
#include "shell/ui/WindowToolbox.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Corvane"));

    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon(QStringLiteral(":/icons/corvane.png")).pixmap(64, 64));
    auto* name = WindowToolbox::label(QStringLiteral("Corvane"), this, QStringLiteral("lblName"));
    QFont big = name->font();
    big.setBold(true);
    // Scaling the label's own font keeps the name in proportion to the user's setting: 10 points
    // become 16.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    name->setFont(big);
    QString version;
    // The version is a courtesy here: a database that cannot be read leaves it out.
    try {
        // When read throws, version stays empty and the label below shows just the word "Version".
        version = ProgramInfo::read().ver;
    } catch (const Error&) {
    }
    lblVersion = WindowToolbox::label(QStringLiteral("Version ") + version, this,
                                      QStringLiteral("lblVersion"));
    lblVersion->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* purpose = WindowToolbox::label(
        QStringLiteral("Sends one personal copy of a message to every member of a mailing "
                       "list, through your own mail server."),
        this, QStringLiteral("lblPurpose"));
    purpose->setWordWrap(true);

    cmdLicense =
        WindowToolbox::button(QStringLiteral("cmdLicense"), QStringLiteral("&Licence"), this);
    cmdSupport =
        WindowToolbox::button(QStringLiteral("cmdSupport"), QStringLiteral("&Support"), this);
    cmdOK = WindowToolbox::button(QStringLiteral("cmdOK"), QStringLiteral("OK"), this);
    // WindowToolbox::button turns autoDefault off, so OK has to be made the default explicitly for
    // Enter to close the box.
    cmdOK->setDefault(true);

    auto* text = new QVBoxLayout;
    text->addWidget(name);
    text->addWidget(lblVersion);
    text->addSpacing(8);
    text->addWidget(purpose);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdLicense);
    buttons->addWidget(cmdSupport);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // A wrapped label has no natural width of its own, and the fixed-size layout takes its width
    // from its contents. This minimum keeps the text from being folded into a narrow column.
    purpose->setMinimumWidth(fontMetrics().averageCharWidth() * 40);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdLicense, &QPushButton::clicked, this, [this] {
        // The signal goes out before accept, so directly connected slots run while the box is
        // still open. The dialog result is Accepted, the same as for OK.
        emit licenseWanted();
        accept();
    });
    connect(cmdSupport, &QPushButton::clicked, this, [this] {
        emit supportWanted();
        accept();
    });
}

} // namespace corvane
