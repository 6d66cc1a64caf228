#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

namespace corvane {

/// Every message box and file dialog of the program goes through this interface, so that a
/// window test can answer them and read what they said.
class Dialogs
{
public:
    enum class Icon { None, Information, Warning, Critical, Question };
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
    enum class Answer { Ok, Cancel, Yes, No, Retry };

    virtual ~Dialogs() = default;

    /// Shows a modal message box; an empty title shows the program's name, "Corvane".
    virtual Answer message(QWidget* parent, const QString& text, const QString& title, Icon icon,
                           Buttons buttons = Buttons::Ok, Answer defaultAnswer = Answer::Ok) = 0;
    /// A file to open; "" when cancelled. filter in Qt's form ("Text files (*.txt)"). With
    /// no folder given, the dialog opens in the folder of the file or folder last chosen in
    /// any file dialog (kept in the desktop settings between runs).
    QString openFile(QWidget* parent, const QString& title, const QString& folder,
                     const QString& filter);
    /// A file to save to; "" when cancelled; opens where openFile does. The program's own
    /// dialog adds the chosen filter's extension to a name typed without one (see
    /// withFilterExtension).
    QString saveFile(QWidget* parent, const QString& title, const QString& folder,
                     const QString& filter);
    /// A folder; "" when cancelled; opens where openFile does.
    QString pickFolder(QWidget* parent, const QString& title, const QString& folder);
    /// The folder file dialogs open in when the caller names none: the last one chosen, or ""
    /// (the working folder) before any.
    static QString lastFolder();
    /// A colour as #rrggbb; "" when cancelled.
    virtual QString pickColor(QWidget* parent, const QString& initial) = 0;

protected:
    // The dialogs themselves, opening in folder.
    virtual QString askOpenFile(QWidget* parent, const QString& title, const QString& folder,
                                const QString& filter) = 0;
    virtual QString askSaveFile(QWidget* parent, const QString& title, const QString& folder,
                                const QString& filter) = 0;
    virtual QString askFolder(QWidget* parent, const QString& title, const QString& folder) = 0;

public:
    /// The dialogs in use (real ones unless a test installed its own).
    static Dialogs& instance();
    /// Replaces the dialogs in use (tests); nullptr restores the real ones.
    static void install(std::unique_ptr<Dialogs> dialogs);

    // Shorthands with the program's usual buttons.
    static void info(QWidget* parent, const QString& text, const QString& title = QString());
    static void warning(QWidget* parent, const QString& text, const QString& title = QString());
    static void critical(QWidget* parent, const QString& text, const QString& title = QString());
    /// path with the extension of the filter's first pattern ("Text File (*.txt)": ".txt") when
    /// its file name has none, so a file saved as "hello" is found again by the windows that
    /// list files of that type; a name with any extension, "" and a filter without one stay.
    static QString withFilterExtension(const QString& path, const QString& filter);
    /// A question with Yes and No; true for Yes.
    static bool ask(QWidget* parent, const QString& text, const QString& title = QString(),
                    bool defaultYes = true);
};

} // namespace corvane
