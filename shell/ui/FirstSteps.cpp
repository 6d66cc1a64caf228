#include "shell/ui/FirstSteps.h"

#include "datastore/ChangeNotifier.h"
#include "datastore/Connections_DB.h"
#include "lists/ListCatalog.h"
#include "shell/ui/Icons.h"
#include "shell/ui/StepLink.h"

#include <QCommandLinkButton>
#include <QEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {
namespace {

bool anyListExists()
{
    return ListCatalog::totals().lists > 0;
}

} // namespace

FirstSteps::FirstSteps(QMdiArea* area, std::function<void(const QString& command)> run)
    : QFrame(area->viewport())
    , m_area(area)
    , m_run(std::move(run))
{
    setObjectName(QStringLiteral("fraFirstSteps"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    // Wide enough that each step's description takes a line or two at the user's font.
    setMinimumWidth(60 * fontMetrics().averageCharWidth());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 18, 24, 18);
    auto* title = new QLabel(QStringLiteral("Welcome to Corvane"), this);
    title->setObjectName(QStringLiteral("lblFirstStepsTitle"));
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    title->setFont(big);
    column->addWidget(title);
    auto* intro = new QLabel(QStringLiteral("Four steps to your first broadcast:"), this);
    intro->setObjectName(QStringLiteral("lblFirstSteps"));
    column->addWidget(intro);
    addStep(QStringLiteral("cmdStepCreate"), QStringLiteral("1. Create a list"),
            QStringLiteral("A new list to type or paste e-mail addresses into."),
            QStringLiteral("mnuCreate"));
    addStep(
        QStringLiteral("cmdStepImport"), QStringLiteral("   or import a list from a file"),
        QStringLiteral("Addresses and names from a text or CSV file, such as a spreadsheet saves."),
        QStringLiteral("mnuImport"));
    addStep(QStringLiteral("cmdStepMessage"), QStringLiteral("2. Write a message"),
            QStringLiteral("An HTML message, with fields that put in each member's name."),
            QStringLiteral("mnuHTML"));
    addStep(QStringLiteral("cmdStepAccount"), QStringLiteral("3. Set up a delivery account"),
            QStringLiteral("The outgoing mail server and the sender's address."),
            QStringLiteral("mnuCreateAcc"));
    addStep(QStringLiteral("cmdStepSend"), QStringLiteral("4. Send"),
            QStringLiteral("In the Broadcast Manager, add the list and the message to a group "
                           "and send it."),
            QStringLiteral("mnuBroadcast"));

    area->viewport()->installEventFilter(this);
    connect(area, &QMdiArea::subWindowActivated, this, [this] {
        // Going to a window puts the steps asked for out of its way.
        m_overWindows = false;
        refreshLater();
    });
    const ChangeNotifier& notifier = ChangeNotifier::instance();
    connect(&notifier, &ChangeNotifier::listsChanged, this, &FirstSteps::refreshLater);
    connect(&notifier, &ChangeNotifier::accountsChanged, this, &FirstSteps::refreshLater);
    connect(&notifier, &ChangeNotifier::entriesChanged, this, &FirstSteps::refreshLater);
    connect(&notifier, &ChangeNotifier::groupsChanged, this, &FirstSteps::refreshLater);
    refresh();
}

void FirstSteps::setProgress(std::function<Progress()> progress)
{
    m_progress = std::move(progress);
    refresh();
}

void FirstSteps::showAgain()
{
    m_askedFor = true;
    m_overWindows = true;
    refresh();
}

FirstSteps::Progress FirstSteps::currentProgress() const
{
    // Before start-up has opened the database nothing is known, and nothing is opened here.
    if (!Connections_DB::IsOpen())
        return {};
    try {
        if (m_progress)
            return m_progress();
        Progress progress;
        progress.list = anyListExists();
        return progress;
    } catch (const std::exception&) {
        return {};
    }
}

void FirstSteps::tick(const QString& stepName, bool done)
{
    auto* step = findChild<QCommandLinkButton*>(stepName);
    if (!step || step->property("done").toBool() == done)
        return;
    step->setProperty("done", done);
    step->setIcon(done ? Icons::named(QStringLiteral("checkmark"))
                       : Icons::forAction(step->property("command").toString()));
    // Screen readers say it as the picture shows it.
    step->setAccessibleName(done ? step->text() + QStringLiteral(" (done)") : step->text());
}

bool FirstSteps::isDone(const QString& stepName) const
{
    const auto* step = findChild<QCommandLinkButton*>(stepName);
    return step && step->property("done").toBool();
}

void FirstSteps::addStep(const QString& name, const QString& title, const QString& description,
                         const QString& command)
{
    auto* step = new StepLink(title, description, this);
    step->setObjectName(name);
    step->setIcon(Icons::forAction(command));
    step->setProperty("command", command);
    connect(step, &QCommandLinkButton::clicked, this, [this, command] { m_run(command); });
    layout()->addWidget(step);
}

void FirstSteps::refresh()
{
    bool windowOpen = false;
    for (const QMdiSubWindow* sub : m_area->subWindowList())
        windowOpen = windowOpen || !sub->isHidden();
    const Progress progress = currentProgress();
    tick(QStringLiteral("cmdStepCreate"), progress.list);
    tick(QStringLiteral("cmdStepImport"), progress.list);
    tick(QStringLiteral("cmdStepMessage"), progress.message);
    tick(QStringLiteral("cmdStepAccount"), progress.account);
    tick(QStringLiteral("cmdStepSend"), progress.sent);
    const bool wanted = (!windowOpen || m_overWindows) && (!progress.sent || m_askedFor);
    if (wanted) {
        adjustSize();
        centre();
        raise();
    }
    setVisible(wanted);
}

void FirstSteps::refreshLater()
{
    // Windows open and close in several steps; look once they are done.
    if (m_refreshQueued)
        return;
    // Stays set until the timer has fired, so a burst of events ends in a single refresh. With
    // this as the timer's context, the call is dropped if the panel is destroyed first.
    m_refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshQueued = false;
        refresh();
    });
}

void FirstSteps::centre()
{
    const QSize area = m_area->viewport()->size();
    // The descriptions wrap: the height follows from the width.
    const int width = std::min(std::max(sizeHint().width(), minimumWidth()), area.width());
    const int height = hasHeightForWidth() ? heightForWidth(width) : sizeHint().height();
    const QSize size(width, std::min(height, area.height()));
    resize(size);
    // Centred across, but with only a third of the spare height above: a panel of 400 by 300 in an
    // area of 1000 by 900 goes to (300, 200).
    move(std::max(0, (area.width() - size.width()) / 2),
         std::max(0, (area.height() - size.height()) / 3));
}

bool FirstSteps::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
        centre();
        break;
    // Subwindows are children of the viewport, so their coming and going shows here. ChildAdded
    // can arrive while the child is still being constructed, hence the delayed look.
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
        refreshLater();
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace corvane
