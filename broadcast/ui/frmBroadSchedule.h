#pragma once

#include "broadcast/EntryService.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace corvane {

/// "Schedule...": the time at which a broadcast entry starts by itself, in a named time zone;
/// OK schedules it (a new time replaces the one before), "Do not schedule" cancels it.
class frmBroadSchedule : public QDialog
{
    Q_OBJECT
public:
    explicit frmBroadSchedule(const EntryKey& entry, QWidget* parent = nullptr);

    QLineEdit* txtStart = nullptr; ///< "YYYY-MM-DD HH:MM"
    QComboBox* cboZone = nullptr;  ///< IANA zones, editable
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdUnschedule = nullptr;
    QPushButton* cmdCancel = nullptr;

    /// OK and "Do not schedule" as their buttons do.
    void ok();
    void unschedule();

private:
    EntryKey m_entry;
};

} // namespace corvane
