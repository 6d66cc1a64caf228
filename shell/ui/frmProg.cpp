#include "shell/ui/frmProg.h"

#include "shell/ProgressText.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowToolbox.h"
#include "shell/ui/mdiList.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {
namespace {

QWidget* defaultOwner()
{
    // Inside a modal dialog only that dialog's own windows take input, so the dialog owns us.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    // Null when there is no main window either; the dialog then has no owner and UpdateProgress
    // skips the centring.
    return mdiList::instance();
}

} // namespace

Progress frmProg::reporter()
{
    Progress result;
    result.start = [this](long long maximum) { Init(maximum); };
    // Returns true to go on and false to stop. The flag is read after UpdateProgress because its
    // event processing may just have set it.
    result.step = [this](long long value, const QString& text) {
        UpdateProgress(value, text);
        return !IsCancel();
    };
    result.finishing = [this](const QString& text) {
        UpdateProgress(maximum(), text);
        cmdStop->setEnabled(false);
    };
    return result;
}

frmProg::frmProg(QWidget* owner)
    : QDialog(owner ? owner : defaultOwner(),
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmProg"));
    setWindowTitle(QStringLiteral("Corvane"));

    auto* heading = new QLabel(QStringLiteral("Processing, please wait..."), this);
    heading->setObjectName(QStringLiteral("lblHeading"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    lblDesc = new QLabel(this);
    lblDesc->setObjectName(QStringLiteral("lblDesc"));
    // Descriptions run to two lines ("Saving imported data into database, this will take a
    // while..."): they wrap instead of being cut at the dialog's edge.
    lblDesc->setWordWrap(true);
    lblDesc->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Two lines are reserved from the start, since the height is fixed below, before any
    // description is known.
    lblDesc->setMinimumHeight(2 * lblDesc->fontMetrics().lineSpacing());

    progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("progress"));
    // A range of 0 to 0 makes the bar a busy indicator until Init sets a real one.
    progress->setRange(0, 0);
    progress->setTextVisible(false);

    lblStatus = new QLabel(QStringLiteral("0%"), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setAlignment(Qt::AlignCenter);

    cmdStop = new QPushButton(QStringLiteral("Stop"), this);
    cmdStop->setObjectName(QStringLiteral("cmdStop"));
    cmdStop->setAutoDefault(false);
    connect(cmdStop, &QPushButton::clicked, this, &frmProg::onStopClicked);

    auto* buttons = WindowToolbox::buttonRow({cmdStop});
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(lblDesc);
    layout->addWidget(progress);
    layout->addWidget(lblStatus);
    layout->addLayout(buttons);
    // Wide enough for the longest words at the user's font; the height follows from it.
    setFixedWidth(std::max(360, 46 * fontMetrics().averageCharWidth()));
    // Needs the final width, because the wrapped description makes the height depend on it.
    // sizeHint takes over when heightForWidth gives -1.
    setFixedHeight(std::max(sizeHint().height(), heightForWidth(width())));

    disableMainWindow();
}

frmProg::~frmProg()
{
    restoreMainWindow();
}

void frmProg::Init(long long maxValue)
{
    m_cancel = false;
    m_maximum = maxValue;
    m_value = 0;
    m_barDivisor = ProgressText::barDivisor(maxValue);
    // The bar counts in int, so the quotient must fit one. With a divisor of 10, a maximum of 5000
    // gives a range of 0 to 500, and a value of 1234 sets 123.
    progress->setRange(0, int(std::max(0LL, maxValue) / m_barDivisor));
    progress->setValue(0);
}

void frmProg::UpdateProgress(long long value, const QString& description)
{
    if (m_maximum >= value) {
        m_value = value;
        progress->setValue(int(value / m_barDivisor));
    }
    lblDesc->setText(description);
    lblStatus->setText(ProgressText::percent(value, m_maximum));
    if (!isVisible()) {
        show();
        if (QWidget* owner = parentWidget()) {
            // The owner may be a child window inside the main window: its centre on the
            // screen, not in its parent's coordinates.
            const QPoint centre = owner->mapToGlobal(owner->rect().center());
            move(centre - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
        }
    }
    QCoreApplication::processEvents();
}

void frmProg::onStopClicked()
{
    // Reached from the event processing in UpdateProgress, so the operation stands still until the
    // question is answered.
    if (!Dialogs::ask(this, QStringLiteral("Are you sure to stop the process?")))
        return;
    lblStatus->setText(QStringLiteral("Stopping now, please wait..."));
    cmdStop->setEnabled(false);
    m_cancel = true;
}

void frmProg::disableMainWindow()
{
    mdiList* main = mdiList::instance();
    // A main window that is already disabled is not recorded. A second frmProg inside a first one
    // therefore leaves it disabled when it ends, and the first one enables it.
    if (!main || !main->isEnabled())
        return;
    main->setEnabled(false);
    m_disabledWindow = main;
    // Disabling the main window disables its child windows too; this one must stay usable.
    setEnabled(true);
}

void frmProg::restoreMainWindow()
{
    // The QPointer is null when nothing was disabled here or the window has been destroyed since.
    if (m_disabledWindow)
        m_disabledWindow->setEnabled(true);
    m_disabledWindow = nullptr;
}

} // namespace corvane
