#include "lists/ui/frmCreate.h"

#include "core/Error.h"
#include "datastore/Connections_DB.h"
#include "lists/ListCatalog.h"
#include "lists/ui/ListWindows.h"
#include "lists/ui/frmITGList.h"
#include "shell/SessionState.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/mdiList.h"
#include "transfer/ui/frmImport.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace corvane {
namespace {

using ListWindows::px;

QPointer<frmCreate> g_open;

} // namespace

frmCreate::frmCreate(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmCreate"));
    setWindowTitle(QStringLiteral("Create a list"));
    setFixedSize(px(5400), px(4500));
    Connections_DB::OpenDatabase();

    lblBanner = ListWindows::label(
        QStringLiteral("Create a blank list for data entry or use the import data into a list "
                       "function to import email addresses into it"),
        this, QStringLiteral("lblBanner"));
    lblBanner->setWordWrap(true);
    lblBanner->setGeometry(px(120), px(120), px(5160), px(700));
    ListWindows::label(QStringLiteral("List Name"), this)->setGeometry(px(120), px(900), px(3000),
                                                                       px(255));
    txtListName = ListWindows::lineEdit(QStringLiteral("txtListName"), this);
    txtListName->setGeometry(px(120), px(1170), px(5160), px(330));
    ListWindows::label(QStringLiteral("Description"), this)->setGeometry(px(120), px(1600),
                                                                         px(3000), px(255));
    txtDesc = new QPlainTextEdit(this);
    txtDesc->setObjectName(QStringLiteral("txtDesc"));
    txtDesc->setGeometry(px(120), px(1870), px(5160), px(1800));
    cmdCancel = ListWindows::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);
    cmdCancel->setGeometry(px(2640), px(3840), px(1215), px(375));
    cmdOK = ListWindows::button(QStringLiteral("cmdOK"), QStringLiteral("OK"), this);
    cmdOK->setGeometry(px(4065), px(3840), px(1215), px(375));
    listMgr_UI::attachFocusHighlight(this);

    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdOK, &QPushButton::clicked, this, &frmCreate::cmdOK_Click);
}

frmCreate* frmCreate::open()
{
    if (!g_open)
        g_open = new frmCreate;
    ListWindows::showWindow(g_open);
    g_open->txtListName->setFocus();
    return g_open;
}

void frmCreate::cmdOK_Click()
{
    const QString name = txtListName->text().trimmed();
    if (name.isEmpty())
        return;
    SessionState& state = SessionState::instance();
    const bool importMode = state.gMode == QLatin1String("import");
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
        ListWindows::showError(this, error);
        return;
    }
    state.gCurrentList = name;
    if (importMode) {
        if (mdiList* main = mdiList::instance()) {
            if (auto* import = qobject_cast<frmImport*>(main->childWindow("frmImport")))
                import->LoadLists();
        }
    } else {
        frmITGList::showList(name);
    }
    emit listCreated(name, importMode);
    close();
}

void frmCreate::closeEvent(QCloseEvent* event)
{
    SessionState& state = SessionState::instance();
    if (state.gMode == QLatin1String("import"))
        state.gMode.clear();
    event->accept();
}

} // namespace corvane
