#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace corvane {

/// Asks for the password of the PostgreSQL database in use when the server wants one that is
/// missing or wrong: caption "PostgreSQL password", the database named in "lblDatabase" (never
/// with a password), the password in "txtPassword" (shown as dots), "cmdOK" and "cmdCancel".
class DatabasePasswordDialog : public QDialog
{
    Q_OBJECT

public:
    DatabasePasswordDialog(const QString& location, QWidget* parent = nullptr);

    /// Opens the shared connection (Connections_DB::OpenDatabase). When the server asks for a
    /// password it does not have, asks for it until the server takes one, which is then stored
    /// protected for the next start; a refused one is reported and asked for again. Cancel,
    /// and any other failure, throws the opening's Error.
    static void openDatabase(QWidget* parent);

    QString password() const;

    QLabel* lblDatabase = nullptr;
    QLineEdit* txtPassword = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
};

} // namespace corvane
