#include "lists/ui/frmGloSrc.h"

#include "core/Error.h"
#include "datastore/AddressRules.h"
#include "datastore/Connections_DB.h"
#include "lists/GlobalSearch.h"
#include "lists/ListCatalog.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowToolbox.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace corvane {
namespace {

using WindowToolbox::px;

QPointer<frmGloSrc> g_open;

} // namespace

frmGloSrc::frmGloSrc(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmGloSrc"));
    setWindowTitle(QStringLiteral("Global Search List"));
    setFixedSize(px(9600), px(6900));
    Connections_DB::OpenDatabase();

    auto* banner = WindowToolbox::label(
        QStringLiteral("If your database is large, it may take a while to complete the search."),
        this, QStringLiteral("lblBanner"));
    banner->setGeometry(px(120), px(120), px(9360), px(300));
    WindowToolbox::label(QStringLiteral("Select the list(s) you wish to search from"), this)
        ->setGeometry(px(120), px(480), px(3830), px(270));
    lstList = new QListWidget(this);
    lstList->setObjectName(QStringLiteral("lstList"));
    lstList->setGeometry(px(120), px(780), px(3600), px(4800));
    cmdAll = WindowToolbox::button(QStringLiteral("cmdAll"), QStringLiteral("Check All"), this);
    cmdAll->setGeometry(px(120), px(5700), px(1500), px(375));

    buildSlots();

    WindowToolbox::label(QStringLiteral("Search Results"), this)
        ->setGeometry(px(3960), px(3300), px(3000), px(270));
    lstInfo = new QListWidget(this);
    lstInfo->setObjectName(QStringLiteral("lstInfo"));
    lstInfo->setGeometry(px(3960), px(3600), px(5520), px(1980));
    const struct
    {
        QPushButton** button;
        const char* name;
        const char* caption;
    } buttons[] = {
        {&cmdDelAll, "cmdDelAll", "Delete all"},
        {&cmdClear, "cmdClear", "Clear"},
        {&cmdCancel, "cmdCancel", "Cancel"},
        {&cmdSearch, "cmdSearch", "Search"},
    };
    int left = 3960;
    for (const auto& b : buttons) {
        *b.button = WindowToolbox::button(QString::fromLatin1(b.name),
                                          QString::fromLatin1(b.caption), this);
        (*b.button)->setGeometry(px(left), px(5700), px(1260), px(375));
        left += 1420;
    }

    for (QLineEdit* box : txtEmail)
        listMgr_UI::setBackground(box, listMgr_UI::normalColor());
    // Both lists are kept sorted by the search service's order.
    QStringList names = ListCatalog::names();
    GlobalSearch::sortHits(names);
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(name, lstList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }

    connect(cmdAll, &QPushButton::clicked, this, &frmGloSrc::cmdAll_Click);
    connect(cmdSearch, &QPushButton::clicked, this, &frmGloSrc::cmdSearch_Click);
    connect(cmdDelAll, &QPushButton::clicked, this, &frmGloSrc::cmdDelAll_Click);
    connect(cmdClear, &QPushButton::clicked, this, &frmGloSrc::cmdClear_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
}

void frmGloSrc::buildSlots()
{
    WindowToolbox::label(QStringLiteral("Enter one email address into each field"), this)
        ->setGeometry(px(3960), px(480), px(5000), px(270));
    for (int i = 0; i < Slots; ++i) {
        const int top = 800 + i * 480;
        Label3[i] = WindowToolbox::label(QString::number(i + 1), this, QStringLiteral("Label3"));
        Label3[i]->setGeometry(px(3960), px(top + 40), px(200), px(270));
        txtEmail[i] = WindowToolbox::lineEdit(QStringLiteral("txtEmail"), this);
        txtEmail[i]->setGeometry(px(4200), px(top), px(2800), px(330));
        txtResult[i] = WindowToolbox::lineEdit(QStringLiteral("txtResult"), this, true);
        txtResult[i]->setGeometry(px(7080), px(top), px(1140), px(330));
        txtResult[i]->setAlignment(Qt::AlignCenter);
        QFont bold = txtResult[i]->font();
        bold.setBold(true);
        txtResult[i]->setFont(bold);
        listMgr_UI::setBackground(txtResult[i], clearColor());
        cmdDel[i] = WindowToolbox::button(QStringLiteral("cmdDel"), QStringLiteral("Delete"), this);
        cmdDel[i]->setGeometry(px(8300), px(top - 20), px(1180), px(375));
        cmdDel[i]->setEnabled(false);
        for (QWidget* w :
             std::initializer_list<QWidget*>{Label3[i], txtEmail[i], txtResult[i], cmdDel[i]})
            w->setProperty("index", i);
        txtEmail[i]->installEventFilter(this);
        connect(cmdDel[i], &QPushButton::clicked, this, [this, i] { cmdDel_Click(i); });
    }
}

frmGloSrc* frmGloSrc::open()
{
    if (!g_open)
        g_open = new frmGloSrc;
    WindowToolbox::showWindow(g_open);
    return g_open;
}

bool frmGloSrc::eventFilter(QObject* watched, QEvent* event)
{
    const int index = watched->property("index").toInt();
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        m_ui.textEffect2(txtEmail[index]);
    if (event->type() == QEvent::FocusOut)
        txtEmail_LostFocus(index);
    return QWidget::eventFilter(watched, event);
}

void frmGloSrc::txtEmail_LostFocus(int index)
{
    if (m_checking)
        return;
    QLineEdit* box = txtEmail[index];
    box->setText(box->text().trimmed());
    if (box->text().isEmpty() || Connections_DB::IsValidEmail(box->text()))
        return;
    m_checking = true;
    Dialogs::warning(this, QStringLiteral("You have entered an invalid email address."),
                     QStringLiteral("List Manager"));
    box->setFocus();
    m_checking = false;
}

void frmGloSrc::cmdAll_Click()
{
    const bool check = cmdAll->text() == QLatin1String("Check All");
    for (int i = 0; i < lstList->count(); ++i)
        lstList->item(i)->setCheckState(check ? Qt::Checked : Qt::Unchecked);
    cmdAll->setText(check ? QStringLiteral("Uncheck All") : QStringLiteral("Check All"));
    txtEmail[0]->setFocus();
}

void frmGloSrc::showResult(int index, const QString& text, const QColor& color)
{
    txtResult[index]->setText(text);
    listMgr_UI::setBackground(txtResult[index], color);
}

void frmGloSrc::cmdSearch_Click()
{
    lstInfo->clear();
    QStringList lists;
    for (int i = 0; i < lstList->count(); ++i) {
        if (lstList->item(i)->checkState() == Qt::Checked)
            lists << lstList->item(i)->text();
    }
    QStringList addresses;
    for (QLineEdit* box : txtEmail)
        addresses << box->text();
    try {
        const GlobalSearch::Result result = GlobalSearch::search(lists, addresses);
        lstInfo->addItems(result.hits);
        for (int i = 0; i < Slots; ++i) {
            if (result.states[i] == GlobalSearch::SlotState::Skipped)
                continue;
            const bool found = result.states[i] == GlobalSearch::SlotState::Found;
            showResult(i, found ? QStringLiteral("FOUND") : QStringLiteral("NON"),
                       found ? foundColor() : clearColor());
            cmdDel[i]->setEnabled(found);
        }
    } catch (const Error& error) {
        WindowToolbox::showError(this, error);
    }
}

void frmGloSrc::cmdDel_Click(int index)
{
    try {
        GlobalSearch::deleteAddress(txtEmail[index]->text());
    } catch (const Error& error) {
        WindowToolbox::showError(this, error);
        return;
    }
    showResult(index, QStringLiteral("DELETED"), deletedColor());
    lstInfo->clear();
}

void frmGloSrc::cmdDelAll_Click()
{
    QStringList addresses;
    for (QLineEdit* box : txtEmail)
        addresses << box->text();
    try {
        GlobalSearch::deleteAddresses(addresses);
    } catch (const Error& error) {
        WindowToolbox::showError(this, error);
        return;
    }
    for (int i = 0; i < Slots; ++i) {
        if (!txtEmail[i]->text().trimmed().isEmpty())
            showResult(i, QStringLiteral("DELETED"), deletedColor());
    }
    lstInfo->clear();
}

void frmGloSrc::cmdClear_Click()
{
    for (int i = 0; i < Slots; ++i) {
        txtEmail[i]->clear();
        showResult(i, QString(), clearColor());
        cmdDel[i]->setEnabled(false);
    }
    cmdAll->setText(QStringLiteral("Check All"));
    lstInfo->clear();
    for (int i = 0; i < lstList->count(); ++i)
        lstList->item(i)->setCheckState(Qt::Unchecked);
}

} // namespace corvane
