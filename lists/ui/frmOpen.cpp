#include "lists/ui/frmOpen.h"

#include "core/Error.h"
#include "datastore/Connections_DB.h"
#include "lists/ListCatalog.h"
#include "lists/ui/frmITGList.h"
#include "shell/SessionState.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowToolbox.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace corvane {
namespace {

using WindowToolbox::px;

QPointer<frmOpen> g_open;
const QString Title = QStringLiteral("List Manager");

} // namespace

frmOpen::frmOpen(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmOpen"));
    setWindowTitle(QStringLiteral("Open a list"));
    setFixedSize(px(6300), px(5400));
    Connections_DB::OpenDatabase();

    lblTitle = WindowToolbox::label(QStringLiteral(" SELECT A LIST TO OPEN"), this,
                                    QStringLiteral("lblTitle"));
    lblTitle->setGeometry(0, 0, px(6300), px(400));
    lblTitle->setStyleSheet(QStringLiteral("background:#05398F;color:white;font-weight:bold;"));
    lstName = new QListWidget(this);
    lstName->setObjectName(QStringLiteral("lstName"));
    lstName->setGeometry(px(120), px(500), px(2900), px(4200));
    WindowToolbox::label(QStringLiteral("Description"), this)
        ->setGeometry(px(3180), px(500), px(3000), px(255));
    lblTotal =
        WindowToolbox::label(QStringLiteral("Total Emails: 0"), this, QStringLiteral("lblTotal"));
    lblTotal->setGeometry(px(3180), px(4400), px(3000), px(300));
    txtDesc = new QPlainTextEdit(this);
    txtDesc->setObjectName(QStringLiteral("txtDesc"));
    txtDesc->setReadOnly(true);
    txtDesc->setGeometry(px(3180), px(780), px(3000), px(3540));
    cmdDel = WindowToolbox::button(QStringLiteral("cmdDel"), QStringLiteral("Delete"), this);
    cmdCancel = WindowToolbox::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);
    cmdOpen = WindowToolbox::button(QStringLiteral("cmdOpen"), QStringLiteral("OK"), this);
    cmdDel->setGeometry(px(3600), px(4850), px(1215), px(375));
    cmdCancel->setGeometry(px(3600), px(4850), px(1215), px(375));
    cmdOpen->setGeometry(px(4965), px(4850), px(1215), px(375));
    cmdDel->setVisible(false);
    cmdDel->setEnabled(false);

    connect(lstName, &QListWidget::itemClicked, this, &frmOpen::lstName_Click);
    connect(lstName, &QListWidget::itemDoubleClicked, this, &frmOpen::lstName_DblClick);
    connect(cmdOpen, &QPushButton::clicked, this, &frmOpen::cmdOpen_Click);
    connect(cmdDel, &QPushButton::clicked, this, &frmOpen::cmdDel_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);

    loadNames();
    setWindowTitle(QStringLiteral("Email Lists - %1 available").arg(lstName->count()));
}

frmOpen* frmOpen::open(bool deleteMode)
{
    if (g_open)
        g_open->close();
    g_open = new frmOpen;
    if (deleteMode)
        g_open->setDeleteMode();
    WindowToolbox::showWindow(g_open);
    return g_open;
}

void frmOpen::setDeleteMode()
{
    m_deleteMode = true;
    setWindowTitle(QStringLiteral("Delete a list"));
    lblTitle->setText(QStringLiteral("SELECT A LIST TO DELETE"));
    cmdOpen->setVisible(false);
    cmdDel->setVisible(true);
    // Delete stands where OK stands in open mode.
    cmdDel->setGeometry(cmdOpen->geometry());
}

void frmOpen::loadNames()
{
    const QList<ListSummary> lists = ListCatalog::lists();
    if (!lists.isEmpty())
        txtDesc->setPlainText(lists.first().description);
    for (const ListSummary& list : lists)
        lstName->addItem(list.name);
    m_selected.clear();
}

void frmOpen::lstName_Click(QListWidgetItem* item)
{
    if (!item)
        return;
    m_selected = item->text();
    try {
        txtDesc->setPlainText(ListCatalog::description(m_selected));
        lblTotal->setText(
            QStringLiteral("Total Emails: %1").arg(ListCatalog::memberCount(m_selected)));
    } catch (const Error& error) {
        WindowToolbox::showError(this, error);
    }
    cmdDel->setEnabled(true);
}

void frmOpen::openEditor()
{
    SessionState::instance().gCurrentList = m_selected;
    if (m_selected.isEmpty()) {
        Dialogs::warning(this, QStringLiteral("Please select a list before you continue."), Title);
        return;
    }
    frmITGList::showList(m_selected);
    close();
}

void frmOpen::cmdOpen_Click()
{
    SessionState::instance().gMode = QStringLiteral("open");
    openEditor();
}

void frmOpen::lstName_DblClick(QListWidgetItem* item)
{
    if (item)
        m_selected = item->text();
    openEditor();
}

void frmOpen::cmdDel_Click()
{
    const Dialogs::Answer answer = Dialogs::instance().message(
        this, QStringLiteral("All data in the list will be permanently deleted."),
        QStringLiteral("Warning !"), Dialogs::Icon::None, Dialogs::Buttons::OkCancel,
        Dialogs::Answer::Ok);
    if (answer != Dialogs::Answer::Ok)
        return;
    try {
        ListCatalog::remove(m_selected);
    } catch (const Error& error) {
        WindowToolbox::showError(this, error);
        return;
    }
    txtDesc->clear();
    lstName->clear();
    lblTotal->setText(QStringLiteral("Total Emails: 0"));
    cmdDel->setEnabled(false);
    for (const QString& name : ListCatalog::names())
        lstName->addItem(name);
    m_selected.clear();
}

} // namespace corvane
