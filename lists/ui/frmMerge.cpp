/*
 * Lets the user choose two lists, shows how many members and different addresses they hold, and
 * writes the result into a new list. The two chosen names, m_first and m_second, steer everything:
 * the selection handlers set them, reloadNames keeps them across a refill, and onOkClicked passes
 * them to MergeService. The figures for a pair come from countBoth, whether a selection or a
 * change notice asked for them. The same name on both sides goes the same way and serves as the
 * search for duplicates.
 */
#include "lists/ui/frmMerge.h"

#include "core/Error.h"
#include "datastore/ChangeNotifier.h"
#include "datastore/Connections_DB.h"
#include "lists/ListCatalog.h"
#include "lists/MergeService.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowToolbox.h"
#include "shell/ui/frmProg.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace corvane {
namespace {

using WindowToolbox::px;

// A caption and its read-only count, as one row of a grid.
QLineEdit* numberBox(const QString& name, QWidget* parent, const QString& caption,
                     QGridLayout* grid, int row, int column)
{
    // Uses two columns, the caption in the given one and the box in the next, so a neighbour on
    // the same row must start at least two columns further on.
    grid->addWidget(WindowToolbox::label(caption, parent), row, column);
    QLineEdit* box = WindowToolbox::lineEdit(name, parent, true);
    box->setFixedWidth(px(1100));
    box->setAlignment(Qt::AlignRight);
    grid->addWidget(box, row, column + 1);
    return box;
}

} // namespace

frmMerge::frmMerge(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmMerge"));
    setWindowTitle(QStringLiteral("Merge a list or Find Duplicates"));
    // Opened before the list names are read further down.
    Connections_DB::OpenDatabase();

    auto* banner = WindowToolbox::label(
        QStringLiteral("Select 2 lists to merge into a new list without any duplicates or to "
                       "find and remove duplicates and save into a new list."),
        this, QStringLiteral("lblBanner"));
    banner->setWordWrap(true);
    lstName1 = new QListWidget(this);
    lstName1->setObjectName(QStringLiteral("lstName1"));
    lstName2 = new QListWidget(this);
    lstName2->setObjectName(QStringLiteral("lstName2"));
    // Stays off until onFirstListClicked runs, so the first list is chosen before the second.
    lstName2->setEnabled(false);
    auto* lists = new QHBoxLayout;
    lists->addWidget(lstName1, 1);
    lists->addWidget(WindowToolbox::label(QStringLiteral("<->"), this));
    lists->addWidget(lstName2, 1);

    auto* counts = new QGridLayout;
    // Column 2 lies between the two caption and box pairs, at columns 0 and 3, and takes up the
    // spare width.
    counts->setColumnStretch(2, 1);
    txtTotal1 = numberBox(QStringLiteral("txtTotal1"), this, QStringLiteral("Total email in list"),
                          counts, 0, 0);
    txtTotal2 = numberBox(QStringLiteral("txtTotal2"), this, QStringLiteral("Total email in list"),
                          counts, 0, 3);
    txtNett = numberBox(QStringLiteral("txtNett"), this, QStringLiteral("Total"), counts, 1, 3);
    txtDuplicate = numberBox(QStringLiteral("txtDuplicate"), this,
                             QStringLiteral("Total without duplicates"), counts, 2, 3);
    // One list on both sides finds its duplicates: said here, in place of the counts of two.
    lblDuplicates = WindowToolbox::label(QString(), this, QStringLiteral("lblDuplicates"));
    lblDuplicates->setWordWrap(true);
    // Covers rows 1 and 2 and columns 0 to 2, the space left of the Total boxes, which start at
    // column 3.
    counts->addWidget(lblDuplicates, 1, 0, 2, 3);

    txtName = WindowToolbox::lineEdit(QStringLiteral("txtName"), this);
    txtDesc = new QPlainTextEdit(this);
    txtDesc->setObjectName(QStringLiteral("txtDesc"));
    txtDesc->setMinimumHeight(px(1200));
    txtDesc->setTabChangesFocus(true); // a description holds no tab characters
    cmdCancel = WindowToolbox::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);
    cmdOK = WindowToolbox::button(QStringLiteral("cmdOK"), QStringLiteral("OK"), this);
    cmdOK->setDefault(true);
    // Switched on by onSecondListClicked.
    cmdOK->setEnabled(false);
    auto* buttons = WindowToolbox::buttonRow({cmdCancel, cmdOK});

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(banner);
    layout->addLayout(lists, 2);
    layout->addLayout(counts);
    layout->addWidget(WindowToolbox::label(
        QStringLiteral(" Enter a name for your new list without duplicates"), this));
    layout->addWidget(txtName);
    layout->addWidget(WindowToolbox::label(QStringLiteral(" Description"), this));
    layout->addWidget(txtDesc, 1);
    layout->addLayout(buttons);
    // A minimum of its own keeps the window's size hints steady while its content changes.
    setMinimumSize(layout->minimumSize());
    // Opens at its designed size, or larger when its captions need more; grows with the user.
    resize(QSize(px(8100), px(7500)).expandedTo(sizeHint()));
    listMgr_UI::attachFocusHighlight(this);

    // Both lists are filled before their signals are connected, so the filling cannot be taken for
    // a choice.
    const QStringList names = ListCatalog::names();
    lstName1->addItems(names);
    lstName2->addItems(names);

    // The current item is the choice, however it became current: a click,
    // the arrow keys or the focus arriving in the list. It is shown selected too.
    connect(lstName1, &QListWidget::currentItemChanged, this, &frmMerge::onFirstListClicked);
    connect(lstName2, &QListWidget::currentItemChanged, this, &frmMerge::onSecondListClicked);
    connect(cmdOK, &QPushButton::clicked, this, &frmMerge::onOkClicked);
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    // Lists and members changed elsewhere (an import, another window) show at once.
    const ChangeNotifier& notifier = ChangeNotifier::instance();
    // The notifier is shared and can outlive this window; Qt drops both connections when the
    // window is destroyed.
    connect(&notifier, &ChangeNotifier::listsChanged, this, &frmMerge::reloadNames);
    connect(&notifier, &ChangeNotifier::membersChanged, this, &frmMerge::recount);
}

// Refills both lists from the catalogue and puts each choice back by name, since clear destroys
// the old items.
void frmMerge::reloadNames()
{
    try {
        const QStringList names = ListCatalog::names();
        // The chosen lists stay chosen while they are there; a list gone is no longer chosen.
        for (auto [list, chosen] :
             {std::pair{lstName1, &m_first}, std::pair{lstName2, &m_second}}) {
            // Without the blocker, clear would report that no item is current, and the selection
            // handler would empty the very name that findItems needs a few lines later.
            const QSignalBlocker quiet(list);
            list->clear();
            list->addItems(names);
            // Compares the whole text without regard to case.
            const QList<QListWidgetItem*> found = list->findItems(*chosen, Qt::MatchFixedString);
            if (found.isEmpty()) {
                chosen->clear();
            } else {
                list->setCurrentItem(found.first());
                found.first()->setSelected(true);
            }
        }
        // The handlers were silenced above, so the figures are brought up to date here, once,
        // after both choices are settled.
        recount();
    } catch (const Error& error) {
        WindowToolbox::showError(this, error);
    }
}

// With both lists chosen all the figures are renewed; with only the first, just its own total is.
void frmMerge::recount()
{
    try {
        if (!m_first.isEmpty() && !m_second.isEmpty())
            countBoth();
        else if (!m_first.isEmpty())
            txtTotal1->setText(QString::number(ListCatalog::memberCount(m_first)));
    } catch (const Error& error) {
        WindowToolbox::showError(this, error);
    }
}

// Two empty names are equal as well, so the first is tested to keep "nothing chosen" from counting
// as a match.
bool frmMerge::matching() const
{
    return !m_first.isEmpty() && m_first == m_second;
}

void frmMerge::onFirstListClicked()
{
    lstName2->setEnabled(true);
    if (lstName1->currentItem())
        lstName1->currentItem()->setSelected(true);
    m_first = lstName1->currentItem() ? lstName1->currentItem()->text() : QString();
    lblDuplicates->clear();
    // Must follow the assignment of m_first, because matching compares the stored names and not
    // the widgets.
    const bool same = matching();
    try {
        // Skipped for the same list on both sides: m_second is then not empty, so countBoth below
        // fills in all the figures.
        if (!same) {
            const long long members = ListCatalog::memberCount(m_first);
            txtTotal1->setText(QString::number(members));
            // While only one list is chosen, this box shows its member count; countBoth replaces
            // it with the number of different addresses.
            txtDuplicate->setText(QString::number(members));
        }
        if (!m_second.isEmpty())
            countBoth();
    } catch (const Error& error) {
        WindowToolbox::showError(this, error);
    }
}

void frmMerge::onSecondListClicked()
{
    if (lstName2->currentItem())
        lstName2->currentItem()->setSelected(true);
    m_second = lstName2->currentItem() ? lstName2->currentItem()->text() : QString();
    // Comes before the counting, so a failed count does not keep OK switched off.
    cmdOK->setEnabled(true);
    // The same list on both sides finds the list's duplicates: OK then makes a copy of the
    // list without repeated addresses, and the counts shown are those it reports.
    try {
        countBoth();
    } catch (const Error& error) {
        WindowToolbox::showError(this, error);
    }
}

void frmMerge::countBoth()
{
    // Without a first list there is no pair to count, and the boxes keep their text.
    if (m_first.isEmpty())
        return;
    const MergeService::Counts counts = MergeService::counts(m_first, m_second);
    const bool same = matching();
    txtTotal1->setText(QString::number(counts.first));
    txtTotal2->setText(QString::number(counts.second));
    // The same list on both sides is counted once. With 10 members and 8 different addresses, both
    // list totals and Total show 10, and the last box shows 8.
    txtNett->setText(QString::number(same ? counts.first : counts.total));
    txtDuplicate->setText(QString::number(counts.distinct));
    // For two different lists the text is emptied, so a sentence about an earlier choice does not
    // stay behind.
    lblDuplicates->setText(
        same ? QStringLiteral("'%1' has %2 members and %3 different addresses; OK saves each "
                              "address once in the new list.")
                   .arg(m_first)
                   .arg(counts.first)
                   .arg(counts.distinct)
             : QString());
}

void frmMerge::onOkClicked()
{
    const QString name = txtName->text().trimmed();
    // Spaces alone do not count as an entry. The name is passed on trimmed, but the description is
    // trimmed only for this test and handed over as typed.
    if (name.isEmpty() || txtDesc->toPlainText().trimmed().isEmpty()) {
        Dialogs::info(this, QStringLiteral("Please type in a list name and it's description."),
                      QStringLiteral("Merge List"));
        return;
    }
    if (!Dialogs::ask(this, QStringLiteral("Merging process may take a while to complete, do you "
                                           "want to continue?")))
        return;
    // Declared outside the block so that the count is still there for the closing message.
    long long entries = 0;
    {
        // Lives only inside this block, so the progress window is gone before the success message
        // appears.
        frmProg prog(this);
        prog.Init(10);
        try {
            entries = MergeService::merge(m_first, m_second, name, txtDesc->toPlainText(),
                                          prog.reporter());
        } catch (const Error& error) {
            // A name already in use is something the user can correct, so it gets a plain warning
            // with the error's own text.
            if (error.number() == ListError::NameTaken)
                Dialogs::warning(this, error.description(), QStringLiteral("Merge List"));
            else
                WindowToolbox::showError(this, error);
            // The window stays open with all entries kept, so the user can change them and press
            // OK again.
            return;
        }
    }
    Dialogs::info(this, QStringLiteral("The newly merged list, '") + name +
                            QStringLiteral("' has been created successfully with ") +
                            QString::number(entries) + QStringLiteral(" entries."));
    // Reached only after a successful merge.
    close();
}

} // namespace corvane
