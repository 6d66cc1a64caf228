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
    /// A file to open; "" when cancelled. filter in Qt's form ("Text files (*.txt)").
    virtual QString openFile(QWidget* parent, const QString& title, const QString& folder,
                             const QString& filter) = 0;
    /// A file to save to; "" when cancelled. The program's own dialog adds the chosen filter's
    /// extension to a name typed without one (see withFilterExtension).
    virtual QString saveFile(QWidget* parent, const QString& title, const QString& folder,
                             const QString& filter) = 0;
    /// A folder; "" when cancelled.
    virtual QString pickFolder(QWidget* parent, const QString& title, const QString& folder) = 0;
    /// A colour as #rrggbb; "" when cancelled.
    virtual QString pickColor(QWidget* parent, const QString& initial) = 0;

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
