#include "broadcast/ui/frmBroadSchedule.h"

#include "broadcast/EntrySchedule.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowToolbox.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeZone>
#include <QVBoxLayout>

namespace corvane {
namespace {

const QString Title = QStringLiteral("Schedule");

} // namespace

frmBroadSchedule::frmBroadSchedule(const EntryKey& entry, QWidget* parent)
    : QDialog(parent)
    , m_entry(entry)
{
    setObjectName(QStringLiteral("frmBroadSchedule"));
    setWindowTitle(Title);
    txtStart = WindowToolbox::lineEdit(QStringLiteral("txtStart"), this);
    txtStart->setPlaceholderText(QStringLiteral("YYYY-MM-DD HH:MM"));
    cboZone = new QComboBox(this);
    cboZone->setObjectName(QStringLiteral("cboZone"));
    cboZone->setEditable(true);
    for (const QByteArray& id : QTimeZone::availableTimeZoneIds())
        cboZone->addItem(QString::fromUtf8(id));

    // A scheduled entry shows its time; a new one the next full hour in the system's zone.
    if (const std::optional<ScheduledStart> start = EntrySchedule::find(entry)) {
        const QTimeZone zone(start->zone.toUtf8());
        txtStart->setText(start->at.toTimeZone(zone).toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        cboZone->setCurrentText(start->zone);
    } else {
        const QDateTime next = QDateTime::currentDateTime().addSecs(3600);
        txtStart->setText(next.toString(QStringLiteral("yyyy-MM-dd HH:00")));
        cboZone->setCurrentText(QString::fromUtf8(QTimeZone::systemTimeZone().id()));
    }

    cmdOK = WindowToolbox::button(QStringLiteral("cmdOK"), QStringLiteral("OK"), this);
    cmdUnschedule = WindowToolbox::button(QStringLiteral("cmdUnschedule"),
                                          QStringLiteral("Do not schedule"), this);
    cmdUnschedule->setEnabled(EntrySchedule::find(entry).has_value());
    cmdCancel = WindowToolbox::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);
    cmdOK->setDefault(true);

    auto* form = new QFormLayout;
    form->addRow(static_cast<QWidget*>(WindowToolbox::label(
        QStringLiteral("%1 / %2 / %3").arg(entry.group, entry.list, entry.message), this)));
    form->addRow(QStringLiteral("Start at:"), txtStart);
    form->addRow(QStringLiteral("Time zone:"), cboZone);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(WindowToolbox::buttonRow({cmdOK, cmdUnschedule, cmdCancel}));

    connect(cmdOK, &QPushButton::clicked, this,
            WindowToolbox::guarded(
                this, [this] { ok(); }, Title));
    connect(cmdUnschedule, &QPushButton::clicked, this,
            WindowToolbox::guarded(
                this, [this] { unschedule(); }, Title));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmBroadSchedule::ok()
{
    const QString zone = cboZone->currentText().trimmed();
    if (!QTimeZone(zone.toUtf8()).isValid()) {
        Dialogs::warning(this, QStringLiteral("The time zone '%1' is not known.").arg(zone), Title);
        return;
    }
    QDateTime at;
    if (!EntrySchedule::parseTime(txtStart->text(), zone, at)) {
        Dialogs::warning(this,
                         QStringLiteral("'%1' is not a time of %2; write it as 2027-02-01 09:00.")
                             .arg(txtStart->text(), zone),
                         Title);
        return;
    }
    EntrySchedule::schedule(m_entry, at, zone);
    accept();
}

void frmBroadSchedule::unschedule()
{
    EntrySchedule::cancel(m_entry);
    accept();
}

} // namespace corvane
