#include "lists/ui/frmMerge.h"

#include "core/Error.h"
#include "datastore/Connections_DB.h"
#include "lists/ListCatalog.h"
#include "lists/MergeService.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowToolbox.h"
#include "shell/ui/frmProg.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace corvane {
namespace {

using WindowToolbox::px;

QPointer<frmMerge> g_open;

QLineEdit* numberBox(const QString& name, QWidget* parent, const QString& caption, int left,
                     int top)
{
    WindowToolbox::label(caption, parent)->setGeometry(px(left), px(top), px(2200), px(270));
    QLineEdit* box = WindowToolbox::lineEdit(name, parent, true);
    box->setGeometry(px(left + 2250), px(top - 30), px(1100), px(330));
    box->setAlignment(Qt::AlignRight);
    return box;
}

} // namespace

frmMerge::frmMerge(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmMerge"));
    setWindowTitle(QStringLiteral("Merge a list or Find Duplicates"));
    setFixedSize(px(8100), px(7500));
    Connections_DB::OpenDatabase();

    auto* banner = WindowToolbox::label(
        QStringLiteral("Select 2 lists to merge into a new list without any duplicates or to "
                       "find and remove duplicates and save into a new list."),
        this, QStringLiteral("lblBanner"));
    banner->setWordWrap(true);
    banner->setGeometry(px(120), px(120), px(7860), px(500));
    lstName1 = new QListWidget(this);
    lstName1->setObjectName(QStringLiteral("lstName1"));
    lstName1->setGeometry(px(120), px(720), px(3600), px(2400));
    WindowToolbox::label(QStringLiteral("<->"), this)
        ->setGeometry(px(3800), px(1800), px(400), px(270));
    lstName2 = new QListWidget(this);
    lstName2->setObjectName(QStringLiteral("lstName2"));
    lstName2->setGeometry(px(4380), px(720), px(3600), px(2400));
    lstName2->setEnabled(false);
    txtTotal1 = numberBox(QStringLiteral("txtTotal1"), this, QStringLiteral("Total email in list"),
                          120, 3240);
    txtTotal2 = numberBox(QStringLiteral("txtTotal2"), this, QStringLiteral("Total email in list"),
                          4380, 3240);
    txtNett = numberBox(QStringLiteral("txtNett"), this, QStringLiteral("Total"), 4380, 3660);
    txtDuplicate = numberBox(QStringLiteral("txtDuplicate"), this,
                             QStringLiteral("Total without duplicates"), 4380, 4080);
    WindowToolbox::label(QStringLiteral(" Enter a name for your new list without duplicates"), this)
        ->setGeometry(px(120), px(4500), px(7000), px(270));
    txtName = WindowToolbox::lineEdit(QStringLiteral("txtName"), this);
    txtName->setGeometry(px(120), px(4800), px(7860), px(330));
    WindowToolbox::label(QStringLiteral(" Description"), this)
        ->setGeometry(px(120), px(5220), px(3000), px(270));
    txtDesc = new QPlainTextEdit(this);
    txtDesc->setObjectName(QStringLiteral("txtDesc"));
    txtDesc->setGeometry(px(120), px(5520), px(7860), px(1200));
    cmdCancel = WindowToolbox::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);
    cmdCancel->setGeometry(px(5340), px(6900), px(1215), px(375));
    cmdOK = WindowToolbox::button(QStringLiteral("cmdOK"), QStringLiteral("OK"), this);
    cmdOK->setGeometry(px(6765), px(6900), px(1215), px(375));
    cmdOK->setEnabled(false);
    listMgr_UI::attachFocusHighlight(this);

    const QStringList names = ListCatalog::names();
    lstName1->addItems(names);
    lstName2->addItems(names);

    connect(lstName1, &QListWidget::itemClicked, this, &frmMerge::lstName1_Click);
    connect(lstName2, &QListWidget::itemClicked, this, &frmMerge::lstName2_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmMerge::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
}

frmMerge* frmMerge::open()
{
    if (!g_open)
        g_open = new frmMerge;
    WindowToolbox::showWindow(g_open);
    return g_open;
}

bool frmMerge::matching()
{
    if (m_first.isEmpty() || m_second.isEmpty() || m_first != m_second)
        return false;
    Dialogs::info(this,
                  QStringLiteral("You have selected a matching list, please choose a different "
                                 "list."),
                  QStringLiteral("List Merge"));
    return true;
}

void frmMerge::lstName1_Click()
{
    lstName2->setEnabled(true);
    m_first = lstName1->currentItem() ? lstName1->currentItem()->text() : QString();
    const bool same = matching();
    try {
        if (!same) {
            const long long members = ListCatalog::memberCount(m_first);
            txtTotal1->setText(QString::number(members));
            txtDuplicate->setText(QString::number(members));
        }
        if (!m_second.isEmpty())
            countBoth();
    } catch (const Error& error) {
        WindowToolbox::showError(this, error);
    }
}

void frmMerge::lstName2_Click()
{
    m_second = lstName2->currentItem() ? lstName2->currentItem()->text() : QString();
    cmdOK->setEnabled(true);
    // The same list on both sides is said, and still counted: OK then makes a copy of the list
    // without repeated addresses, and the counts shown are those it reports.
    matching();
    try {
        countBoth();
    } catch (const Error& error) {
        WindowToolbox::showError(this, error);
    }
}

void frmMerge::countBoth()
{
    if (m_first.isEmpty())
        return;
    const MergeService::Counts counts = MergeService::counts(m_first, m_second);
    txtTotal1->setText(QString::number(counts.first));
    txtTotal2->setText(QString::number(counts.second));
    txtNett->setText(QString::number(counts.total));
    txtDuplicate->setText(QString::number(counts.distinct));
}

void frmMerge::cmdOK_Click()
{
    const QString name = txtName->text().trimmed();
    if (name.isEmpty() || txtDesc->toPlainText().trimmed().isEmpty()) {
        Dialogs::info(this, QStringLiteral("Please type in a list name and it's description."),
                      QStringLiteral("Merge List"));
        return;
    }
    if (!Dialogs::ask(this, QStringLiteral("Merging process may take a while to complete, do you "
                                           "want to continue?")))
        return;
    long long entries = 0;
    {
        frmProg prog(this);
        prog.Init(10);
        try {
            entries = MergeService::merge(m_first, m_second, name, txtDesc->toPlainText(),
                                          prog.reporter());
        } catch (const Error& error) {
            if (error.number() == ListError::NameTaken)
                Dialogs::warning(this, error.description(), QStringLiteral("Merge List"));
            else
                WindowToolbox::showError(this, error);
            return;
        }
    }
    Dialogs::info(this, QStringLiteral("The newly merged list, '") + name +
                            QStringLiteral("' has been created successfully with ") +
                            QString::number(entries) + QStringLiteral(" entries."));
    close();
}

} // namespace corvane
