#include "shell/ui/Dialogs.h"

#include "shell/ui/DesktopSettings.h"
#include "shell/ui/MessageBoxes.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>

namespace corvane {
namespace {

class RealDialogs : public Dialogs
{
public:
    Answer message(QWidget* parent, const QString& text, const QString& title, Icon icon,
                   Buttons buttons, Answer defaultAnswer) override
    {
        const std::unique_ptr<QMessageBox> box =
            MessageBoxes::build(parent, text, title, icon, buttons, defaultAnswer);
        return MessageBoxes::answerOf(box->exec());
    }

    QString askOpenFile(QWidget* parent, const QString& title, const QString& folder,
                        const QString& filter) override
    {
        return QFileDialog::getOpenFileName(parent, title, folder, filter);
    }

    QString askSaveFile(QWidget* parent, const QString& title, const QString& folder,
                        const QString& filter) override
    {
        // Receives the filter the user picked in the dialog, so the extension follows that choice;
        // if none is reported, the whole filter string serves and its first pattern decides.
        QString chosen;
        const QString path = QFileDialog::getSaveFileName(parent, title, folder, filter, &chosen);
        return withFilterExtension(path, chosen.isEmpty() ? filter : chosen);
    }

    QString askFolder(QWidget* parent, const QString& title, const QString& folder) override
    {
        return QFileDialog::getExistingDirectory(parent, title, folder);
    }

    QString pickColor(QWidget* parent, const QString& initial) override
    {
        const QColor color = QColorDialog::getColor(QColor(initial), parent);
        // Qt reports a cancel as an invalid colour. It has to be caught here, since name() would
        // turn it into "#000000", a real black.
        return color.isValid() ? color.name() : QString();
    }
};

// Owns the dialogs in use; null until the first call of instance and again after install(nullptr).
std::unique_ptr<Dialogs>& current()
{
    static std::unique_ptr<Dialogs> dialogs;
    return dialogs;
}

} // namespace

namespace {

const QString LastFolderKey = QStringLiteral("dialogs/lastFolder");

// Keeps the folder of what was chosen (a folder itself when a folder was asked for).
QString remembered(const QString& chosen, bool isFolder)
{
    // A cancel leaves the folder kept earlier as it is. Choosing the file /home/a/list.txt keeps
    // /home/a.
    if (!chosen.isEmpty()) {
        const QString folder = isFolder ? chosen : QFileInfo(chosen).absolutePath();
        // The temporary QSettings writes the value to the file when it is destroyed at the end of
        // this statement.
        DesktopSettings::open()->setValue(LastFolderKey, folder);
    }
    return chosen;
}

QString startFolder(const QString& folder)
{
    return folder.isEmpty() ? Dialogs::lastFolder() : folder;
}

} // namespace

QString Dialogs::lastFolder()
{
    const QString folder = DesktopSettings::open()->value(LastFolderKey).toString();
    // A folder since deleted or renamed is no place to start.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

QString Dialogs::openFile(QWidget* parent, const QString& title, const QString& folder,
                          const QString& filter)
{
    return remembered(askOpenFile(parent, title, startFolder(folder), filter), false);
}

QString Dialogs::saveFile(QWidget* parent, const QString& title, const QString& folder,
                          const QString& filter)
{
    return remembered(askSaveFile(parent, title, startFolder(folder), filter), false);
}

QString Dialogs::pickFolder(QWidget* parent, const QString& title, const QString& folder)
{
    return remembered(askFolder(parent, title, startFolder(folder)), true);
}

Dialogs& Dialogs::instance()
{
    if (!current())
        current() = std::make_unique<RealDialogs>();
    return *current();
}

void Dialogs::install(std::unique_ptr<Dialogs> dialogs)
{
    // Destroys the dialogs used before, so a reference obtained from instance must not be used
    // after this call.
    current() = std::move(dialogs);
}

void Dialogs::info(QWidget* parent, const QString& text, const QString& title)
{
    instance().message(parent, text, title, Icon::Information);
}

void Dialogs::warning(QWidget* parent, const QString& text, const QString& title)
{
    instance().message(parent, text, title, Icon::Warning);
}

void Dialogs::critical(QWidget* parent, const QString& text, const QString& title)
{
    instance().message(parent, text, title, Icon::Critical);
}

QString Dialogs::withFilterExtension(const QString& path, const QString& filter)
{
    // Wants "(*." followed by letters or digits: "Web page (*.html *.htm)" captures "html", while
    // "All files (*)" does not match and adds nothing.
    static const QRegularExpression firstPattern(QStringLiteral("\\(\\*\\.([A-Za-z0-9]+)"));
    const QRegularExpressionMatch match = firstPattern.match(filter);
    // Only the file name is examined, so the dot in /a.b/hello does not pass for an extension.
    const QString name = QFileInfo(path).fileName();
    if (name.isEmpty() || !match.hasMatch())
        return path;
    // "hello." becomes "hello.txt" rather than "hello..txt". This test comes before the next one
    // because such a name has an empty suffix too.
    if (name.endsWith(QLatin1Char('.')))
        return path + match.captured(1);
    // Another extension than the filter's is kept as typed: "news.v2" stays so under "*.txt".
    if (!QFileInfo(name).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + match.captured(1);
}

bool Dialogs::ask(QWidget* parent, const QString& text, const QString& title, bool defaultYes)
{
    // defaultYes only chooses the button that Enter presses; closing the box with Escape counts as
    // No and gives false.
    return instance().message(parent, text, title, Icon::Question, Buttons::YesNo,
                              defaultYes ? Answer::Yes : Answer::No) == Answer::Yes;
}

} // namespace corvane
