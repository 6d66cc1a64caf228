/*
 * Opens the shared database connection and, when a PostgreSQL server turns it down over the
 * password, asks the user and tries again. openDatabase makes the first attempt; on a password
 * error, a loop shows a dialog and hands the typed text to DatabasePassword::checkAndStore until
 * the server accepts it or the user cancels. The loop reports only success or cancel, so the
 * second opening depends on the password having been stored by then.
 */
#include "shell/ui/DatabasePasswordDialog.h"

#include "core/Error.h"
#include "datastore/Connections_DB.h"
#include "datastore/DatabaseLocation.h"
#include "datastore/DatabasePassword.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowToolbox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {
namespace {

const QString Caption = QStringLiteral("PostgreSQL password");

// Asks until the server takes a typed password (stored then); false when the user cancels.
bool askUntilAccepted(QWidget* parent, const QString& location)
{
    for (;;) {
        // Built anew each round, so the password box starts empty after a refusal.
        DatabasePasswordDialog dialog(location, parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        try {
            DatabasePassword::checkAndStore(location, dialog.password());
            return true;
        } catch (const Error& error) {
            // Only a password error earns another round; a different Error ends the loop and
            // passes through openDatabase to its caller.
            if (!DatabasePassword::isPasswordError(error))
                throw;
            Dialogs::warning(parent, error.description(), Caption);
        }
    }
}

} // namespace

DatabasePasswordDialog::DatabasePasswordDialog(const QString& location, QWidget* parent)
    : QDialog(parent)
{
    using namespace WindowToolbox;
    setObjectName(QStringLiteral("DatabasePasswordDialog"));
    setWindowTitle(Caption);
    setModal(true);
    lblDatabase = label(QStringLiteral("Password for the database %1:")
                            .arg(DatabaseLocation::serverDatabase(location)),
                        this, QStringLiteral("lblDatabase"));
    txtPassword = lineEdit(QStringLiteral("txtPassword"), this);
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setMinimumWidth(px(4800));
    cmdOK = button(QStringLiteral("cmdOK"), QStringLiteral("OK"), this);
    cmdOK->setDefault(true); // Enter in the password box is OK
    cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);

    auto* buttons = WindowToolbox::buttonRow({cmdOK, cmdCancel});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblDatabase);
    layout->addWidget(txtPassword);
    layout->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    txtPassword->setFocus();
}

QString DatabasePasswordDialog::password() const
{
    return txtPassword->text();
}

void DatabasePasswordDialog::openDatabase(QWidget* parent)
{
    try {
        Connections_DB::OpenDatabase();
        return;
    } catch (const Error& error) {
        const QString location = DatabaseLocation::current();
        // The order matters: the user is asked only once the first two tests have passed. After a
        // cancel, throw passes on the Error of the opening, which this handler still holds.
        if (!DatabasePassword::isPasswordError(error) ||
            !DatabaseLocation::isPostgresUrl(location) || !askUntilAccepted(parent, location))
            throw;
    }
    // Reached only after a password was accepted; a failure here goes to the caller without
    // another question.
    Connections_DB::OpenDatabase();
}

} // namespace corvane
