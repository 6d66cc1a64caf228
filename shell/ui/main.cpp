// The desktop program: one running copy per user, the main window and its start-up.
#include "run/SendEngineParts.h"
#include "shell/SingleInstance.h"
#include "shell/ui/ApplicationWiring.h"
#include "shell/ui/ScreenshotTour.h"
#include "shell/ui/mdiList.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Qt WebEngine (the preview as received) shares its OpenGL contexts with the windows.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setOrganizationName(QStringLiteral("Corvane"));
    QApplication::setDesktopFileName(QStringLiteral("corvane"));

    // A second start only asks the running copy to come forward: no database, no log.
    corvane::SingleInstance single;
    if (!single.start())
        return 0;

    corvane::mdiList window;
    corvane::wireApplication(window, corvane::SendEngineParts());
    QObject::connect(&single, &corvane::SingleInstance::raiseRequested, &window,
                     &corvane::mdiList::bringToFront);
    window.showAsLeft();
    window.Load();
    // Pictures for the documentation (scripts/screenshots.sh): the tour, then the end.
    if (const QString folder = qEnvironmentVariable("CORVANE_SCREENSHOTS"); !folder.isEmpty())
        return corvane::runScreenshotTour(window, folder) ? 0 : 1;
    return app.exec();
}
