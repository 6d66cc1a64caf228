// The desktop program: starts the main window.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QMainWindow window;
    window.showMaximized();
    return app.exec();
}
