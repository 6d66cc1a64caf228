/*
 * Builds the support window and fills it with the version, web addresses and mail addresses that
 * ProgramInfo supplies. The constructor has buildPanel create the panel and its labels, fixes the
 * window's size and calls showProgramInfo last. The address labels start out empty; their click
 * handlers read the text at the moment of the click and so use whatever showProgramInfo put there.
 */
#include "shell/ui/frmHelp.h"

#include "core/Error.h"
#include "shell/ProgramInfo.h"
#include "shell/ui/DesktopLinks.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/LinkLabel.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace corvane {
namespace {

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

LinkLabel* link(const QString& name, QWidget* parent)
{
    // The text is set later, by buildPanel for the two fixed captions and by showProgramInfo for
    // the addresses.
    auto* label = new LinkLabel(QString(), parent);
    label->setObjectName(name);
    return label;
}

// "a or b" on one line.
QHBoxLayout* eitherLine(QWidget* first, QWidget* second, QWidget* parent)
{
    // The line only arranges the two widgets it is given; parent owns the "or" label, and the line
    // itself gets an owner when it is added to another layout.
    auto* line = new QHBoxLayout;
    line->addSpacing(12);
    line->addWidget(first);
    line->addWidget(new QLabel(QStringLiteral("or"), parent));
    line->addWidget(second);
    line->addStretch();
    return line;
}

} // namespace

frmHelp::frmHelp(QWidget* parent)
    : QWidget(parent, Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmHelp"));
    cmdInfo = new QPushButton(QStringLiteral("Program help files"), this);
    cmdInfo->setObjectName(QStringLiteral("cmdInfo"));
    // picInfo is null until buildPanel has run, and both the connection and the layout below need
    // it.
    buildPanel();
    connect(cmdInfo, &QPushButton::clicked, picInfo, &QWidget::show);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(cmdInfo);
    top->addStretch();
    layout->addLayout(top);
    layout->addWidget(picInfo);
    // The width is fixed, while the height comes from the layout, measured while the version and
    // address labels are still empty.
    setFixedSize(440, sizeHint().height());
    showProgramInfo();
}

void frmHelp::buildPanel()
{
    picInfo = new QFrame(this);
    picInfo->setObjectName(QStringLiteral("picInfo"));
    picInfo->setFrameShape(QFrame::StyledPanel);
    picInfo->setAutoFillBackground(true);
    // palette() gives a copy, so the changed one has to be set back. The white shows because
    // autoFillBackground makes the frame paint its own background.
    QPalette palette = picInfo->palette();
    palette.setColor(QPalette::Window, Qt::white);
    picInfo->setPalette(palette);

    lblversion = new QLabel(picInfo);
    lblversion->setObjectName(QStringLiteral("lblversion"));
    lblAbout = link(QStringLiteral("lblAbout"), picInfo);
    lblAbout->setText(QStringLiteral("About Corvane"));
    lblLicense = link(QStringLiteral("lblLicense"), picInfo);
    lblLicense->setText(QStringLiteral("Licensing Info"));
    lblurl1[0] = link(QStringLiteral("lblurl1_0"), picInfo);
    lblurl1[2] = link(QStringLiteral("lblurl1_2"), picInfo);
    lblemail1[0] = link(QStringLiteral("lblemail1_0"), picInfo);
    lblemail1[1] = link(QStringLiteral("lblemail1_1"), picInfo);

    // lblurl1[1] stays null, so the loop names the two labels in use instead of running over the
    // array.
    for (LinkLabel* web : {lblurl1[0], lblurl1[2]}) {
        // The label pointer is captured by value because the loop variable is gone when the click
        // comes. fromUserInput also accepts an address without a scheme and completes it.
        connect(web, &LinkLabel::clicked, this,
                [web] { DesktopLinks::open(QUrl::fromUserInput(web->text())); });
    }
    for (LinkLabel* mail : lblemail1) {
        connect(mail, &LinkLabel::clicked, this, [mail] {
            // Without this test a click on an empty label would hand the desktop a bare "mailto:"
            // with no recipient.
            if (!mail->text().isEmpty())
                DesktopLinks::open(QUrl(QStringLiteral("mailto:") + mail->text()));
        });
    }

    auto* layout = new QVBoxLayout(picInfo);
    auto* version = new QHBoxLayout;
    version->addWidget(heading(QStringLiteral("Corvane version"), picInfo));
    version->addWidget(lblversion);
    version->addStretch();
    layout->addLayout(version);
    auto* links = new QHBoxLayout;
    links->addSpacing(12);
    links->addWidget(lblAbout);
    links->addSpacing(16);
    links->addWidget(lblLicense);
    links->addStretch();
    layout->addLayout(links);
    layout->addSpacing(10);
    layout->addWidget(heading(QStringLiteral("Program Support"), picInfo));
    layout->addWidget(new QLabel(
        QStringLiteral("- Online support with the latest available information at:"), picInfo));
    layout->addLayout(eitherLine(lblurl1[0], lblurl1[2], picInfo));
    auto* mailHeading = new QLabel(QStringLiteral("Email Support:"), picInfo);
    layout->addWidget(mailHeading);
    layout->addLayout(eitherLine(lblemail1[0], lblemail1[1], picInfo));
    layout->addSpacing(10);
    layout->addWidget(heading(QStringLiteral("Program Help Files"), picInfo));
    layout->addStretch();
}

void frmHelp::showProgramInfo()
{
    // Set before the read, so the window has a title even when the read throws.
    setWindowTitle(QStringLiteral(" Corvane version "));
    try {
        // Everything is read before the first label changes: a failed read leaves all of them
        // empty, not half of them filled.
        const ProgramInfo info = ProgramInfo::read();
        setWindowTitle(QStringLiteral(" Corvane version ") + info.ver);
        lblversion->setText(info.ver);
        lblurl1[0]->setText(info.supportURL1);
        lblurl1[2]->setText(info.supportURL2);
        lblemail1[0]->setText(info.Email1);
        lblemail1[1]->setText(info.Email2);
    } catch (const Error& error) {
        // This runs within the constructor, so the warning is raised before the window itself is
        // shown.
        Dialogs::warning(this, error.description());
    }
}

} // namespace corvane
