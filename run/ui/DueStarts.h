#pragma once

#include "broadcast/EntryService.h"

#include <QObject>
#include <QString>
#include <QTimer>

class QWidget;

namespace corvane {

class frmBroadStatus;
class mdiList;

/// Starts the scheduled entries whose time has come while the desktop program runs: now and
/// then it claims them, as corvane-cli run-due does (so that each starts once, whichever
/// program finds it due first), and sends each in a broadcast status window of its own. An
/// entry whose run completes, or that the user stops, is done; one that fails is taken up again
/// an hour later.
class DueStarts : public QObject
{
    Q_OBJECT
public:
    /// The status windows open over parent.
    explicit DueStarts(QWidget* parent);

    /// Claims the entries due now and starts each; errors of the database are said in the
    /// program's log only (the next look tries again).
    void check();

signals:
    /// A status window was opened and started for a due entry.
    void started(frmBroadStatus* window);

private:
    void watch(frmBroadStatus* window, const EntryKey& key);

    QWidget* m_parent;
    QTimer m_timer;
    QString m_owner;
};

/// Lets the main window start due entries while it runs.
void registerDueStarts(mdiList& main);

} // namespace corvane
