// The desktop program: one running copy per user, the main window and its start-up.
#include "shell/SingleInstance.h"
#include "shell/ui/mdiList.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setOrganizationName(QStringLiteral("Corvane"));
    QApplication::setDesktopFileName(QStringLiteral("corvane"));

    // A second start only asks the running copy to come forward: no database, no log.
    corvane::SingleInstance single;
    if (!single.start())
        return 0;

    corvane::mdiList window;
    QObject::connect(&single, &corvane::SingleInstance::raiseRequested, &window,
                     &corvane::mdiList::bringToFront);
    window.showMaximized();
    window.Load();
    return app.exec();
}
