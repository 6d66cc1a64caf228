#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace corvane {

/// "Show the SMTP dialogue": the session log of the broadcast (emaillog.txt in the application
/// folder, the login hidden), its last megabyte, read when the view opens and on "Reload".
class SmtpDialogueView : public QDialog
{
    Q_OBJECT
public:
    explicit SmtpDialogueView(QWidget* parent = nullptr);

    void reload();

    QPlainTextEdit* txtDialogue = nullptr;
    QPushButton* cmdReload = nullptr;
    QPushButton* cmdClose = nullptr;
};

} // namespace corvane
