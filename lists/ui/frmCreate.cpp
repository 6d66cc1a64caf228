/*
 * Collects a name and description and adds an empty list to the catalogue. The constructor opens
 * the database and builds the form; OK then checks the name, creates the list, announces it
 * through listCreated and closes. Any early exit from OK leaves the window open and emits nothing.
 */
#include "lists/ui/frmCreate.h"

#include "core/Error.h"
#include "datastore/Connections_DB.h"
#include "lists/ListCatalog.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowToolbox.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace corvane {
namespace {

using WindowToolbox::px;

} // namespace

frmCreate::frmCreate(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmCreate"));
    setWindowTitle(QStringLiteral("Create a list"));
    // Opened here so that the database is ready before OK asks the catalogue about a name.
    Connections_DB::OpenDatabase();

    lblBanner = WindowToolbox::label(
        QStringLiteral("Create a blank list for data entry or use the import data into a list "
                       "function to import email addresses into it"),
        this, QStringLiteral("lblBanner"));
    lblBanner->setWordWrap(true);
    txtListName = WindowToolbox::lineEdit(QStringLiteral("txtListName"), this);
    txtListName->setMinimumWidth(px(5160));
    txtDesc = new QPlainTextEdit(this);
    txtDesc->setObjectName(QStringLiteral("txtDesc"));
    txtDesc->setFixedHeight(px(1800));
    txtDesc->setTabChangesFocus(true); // a description holds no tab characters
    cmdCancel = WindowToolbox::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);
    cmdOK = WindowToolbox::button(QStringLiteral("cmdOK"), QStringLiteral("OK"), this);
    cmdOK->setDefault(true);
    auto* buttons = WindowToolbox::buttonRow({cmdCancel, cmdOK});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblBanner);
    layout->addSpacing(px(80));
    layout->addWidget(WindowToolbox::label(QStringLiteral("List Name"), this));
    layout->addWidget(txtListName);
    layout->addWidget(WindowToolbox::label(QStringLiteral("Description"), this));
    layout->addWidget(txtDesc);
    layout->addLayout(buttons);
    // A dialog of fixed content: the size its layout needs, at the user's font and scale.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    listMgr_UI::attachFocusHighlight(this);

    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdOK, &QPushButton::clicked, this, &frmCreate::onOkClicked);
}

void frmCreate::onOkClicked()
{
    // The trimmed name is used for the check, the creation and the signal alike, so " News " is
    // handled as "News". A name of spaces only counts as empty, and OK then does nothing.
    const QString name = txtListName->text().trimmed();
    if (name.isEmpty())
        return;
    try {
        if (ListCatalog::exists(name)) {
            Dialogs::info(this,
                          QStringLiteral("This list already exists, please enter a new list name."),
                          QStringLiteral("List Manager"));
            // A taken name empties both boxes, so the description has to be typed again too.
            txtListName->clear();
            txtDesc->clear();
            txtListName->setFocus();
            return;
        }
        ListCatalog::create(name, txtDesc->toPlainText());
    } catch (const Error& error) {
        // Covers both the lookup and the creation; unlike the taken name case, the typed text
        // stays for another try.
        WindowToolbox::showError(this, error);
        return;
    }
    // Sent only once the list exists, because the receiver may open it at once, and before close()
    // so that the window is still there while receivers run.
    emit listCreated(name);
    close();
}

} // namespace corvane
