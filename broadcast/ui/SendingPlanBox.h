#pragma once

#include "broadcast/SendingPlan.h"

#include <QWidget>

class QComboBox;
class QLineEdit;

namespace corvane {

/// The sending plan's controls on their page of the delivery account wizard: a preset of a
/// provider's published limits (chosen from the server's name for a new account), the rates per
/// minute and hour, the daily quota, the window and its zone, the warm-up and the rate per
/// receiving domain. Empty or 0 is no limit. The account's own, unlike the global options.
class SendingPlanBox : public QWidget
{
    Q_OBJECT
public:
    explicit SendingPlanBox(QWidget* parent = nullptr);

    QComboBox* cboPreset = nullptr;
    QLineEdit* txtPerMinute = nullptr;
    QLineEdit* txtPerHour = nullptr;
    QLineEdit* txtPerDay = nullptr;
    QLineEdit* txtWindow = nullptr; ///< "Mon-Fri 08:00-18:00"
    QComboBox* cboPlanZone = nullptr;
    QLineEdit* txtWarmupStart = nullptr; ///< "YYYY-MM-DD"; empty: no warm-up
    QLineEdit* txtWarmup = nullptr;      ///< "50,100,200"; empty: 50, then doubling
    QLineEdit* txtPerDomain = nullptr;

    /// Shows the plan.
    void showPlan(const SendingPlan& plan);
    /// Fills in the preset of the provider whose server this is, unless the user has already
    /// chosen or typed something.
    void suggestFor(const QString& server);
    /// "" when the controls hold a plan, else what is wrong (and the focus goes there).
    QString problem();
    /// The plan the controls hold (problem() first).
    SendingPlan plan() const;

private:
    void presetChosen(int index);
    bool readPlan(SendingPlan& plan, QString& problem, QLineEdit** wrong) const;

    bool m_touched = false;
    bool m_showing = false;
};

} // namespace corvane
