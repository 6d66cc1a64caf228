#include "lists/ui/frmCreate.h"

#include "core/Error.h"
#include "datastore/Connections_DB.h"
#include "lists/ListCatalog.h"
#include "lists/ui/frmITGList.h"
#include "shell/SessionState.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowToolbox.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace corvane {
namespace {

using WindowToolbox::px;

QPointer<frmCreate> g_open;

} // namespace

frmCreate::frmCreate(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmCreate"));
    setWindowTitle(QStringLiteral("Create a list"));
    setFixedSize(px(5400), px(4500));
    Connections_DB::OpenDatabase();

    lblBanner = WindowToolbox::label(
        QStringLiteral("Create a blank list for data entry or use the import data into a list "
                       "function to import email addresses into it"),
        this, QStringLiteral("lblBanner"));
    lblBanner->setWordWrap(true);
    lblBanner->setGeometry(px(120), px(120), px(5160), px(700));
    WindowToolbox::label(QStringLiteral("List Name"), this)
        ->setGeometry(px(120), px(900), px(3000), px(255));
    txtListName = WindowToolbox::lineEdit(QStringLiteral("txtListName"), this);
    txtListName->setGeometry(px(120), px(1170), px(5160), px(330));
    WindowToolbox::label(QStringLiteral("Description"), this)
        ->setGeometry(px(120), px(1600), px(3000), px(255));
    txtDesc = new QPlainTextEdit(this);
    txtDesc->setObjectName(QStringLiteral("txtDesc"));
    txtDesc->setGeometry(px(120), px(1870), px(5160), px(1800));
    cmdCancel = WindowToolbox::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);
    cmdCancel->setGeometry(px(2640), px(3840), px(1215), px(375));
    cmdOK = WindowToolbox::button(QStringLiteral("cmdOK"), QStringLiteral("OK"), this);
    cmdOK->setGeometry(px(4065), px(3840), px(1215), px(375));
    listMgr_UI::attachFocusHighlight(this);

    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdOK, &QPushButton::clicked, this, &frmCreate::cmdOK_Click);
}

frmCreate* frmCreate::open(Mode mode)
{
    if (!g_open)
        g_open = new frmCreate;
    g_open->m_mode = mode;
    WindowToolbox::showWindow(g_open);
    g_open->txtListName->setFocus();
    return g_open;
}

void frmCreate::cmdOK_Click()
{
    const QString name = txtListName->text().trimmed();
    if (name.isEmpty())
        return;
    const bool importMode = m_mode == Mode::Import;
    try {
        if (ListCatalog::exists(name)) {
            Dialogs::info(this,
                          QStringLiteral("This list already exists, please enter a new list name."),
                          QStringLiteral("List Manager"));
            txtListName->clear();
            txtDesc->clear();
            txtListName->setFocus();
            return;
        }
        ListCatalog::create(name, txtDesc->toPlainText());
    } catch (const Error& error) {
        WindowToolbox::showError(this, error);
        return;
    }
    SessionState::instance().gCurrentList = name;
    if (!importMode)
        frmITGList::showList(name);
    emit listCreated(name, importMode);
    close();
}

void frmCreate::closeEvent(QCloseEvent* event)
{
    m_mode = Mode::Ordinary;
    event->accept();
}

} // namespace corvane
