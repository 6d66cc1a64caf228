/*
 * Turns a SendingPlan into texts the user can edit, and the texts back into a plan. showPlan fills
 * the controls; readPlan goes the other way for both problem(), which reports the first fault and
 * moves the focus, and plan(), which hands out the result. m_touched ties in the server's name:
 * suggestFor fills in a provider's figures only while it is false, and typing, choosing a preset
 * or showing a plan with limits sets it.
 */
#include "broadcast/ui/SendingPlanBox.h"

#include "shell/ui/WindowToolbox.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QTimeZone>

namespace corvane {
namespace {

using SendingPlans::Preset;

// The combo box lists these in this order and presetChosen uses its index here, so the two must
// stay in step. None has to be first: readPlan stores index 0 as an empty preset name.
const Preset Presets[] = {Preset::None, Preset::Microsoft365, Preset::Outlook, Preset::Workspace,
                          Preset::Gmail};

// A limit of 0 shows as an empty box, which readFigure turns back into 0.
QString figureText(long long value)
{
    return value > 0 ? QString::number(value) : QString();
}

// An empty box is no limit; otherwise a whole number of 0 or more.
bool readFigure(const QLineEdit* box, long long& value)
{
    const QString text = box->text().trimmed();
    if (text.isEmpty()) {
        value = 0;
        return true;
    }
    bool ok = false;
    value = text.toLongLong(&ok);
    // "250" gives 250, while "1.5" and "-3" are turned down. The upper bound keeps the figures
    // that readPlan narrows to int within its range.
    return ok && value >= 0 && value <= 1'000'000'000;
}

} // namespace

SendingPlanBox::SendingPlanBox(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SendingPlanBox"));
    cboPreset = new QComboBox(this);
    cboPreset->setObjectName(QStringLiteral("cboPreset"));
    for (Preset preset : Presets)
        cboPreset->addItem(SendingPlans::presetName(preset));
    txtPerMinute = WindowToolbox::lineEdit(QStringLiteral("txtPerMinute"), this);
    txtPerHour = WindowToolbox::lineEdit(QStringLiteral("txtPerHour"), this);
    txtPerDay = WindowToolbox::lineEdit(QStringLiteral("txtPerDay"), this);
    txtWindow = WindowToolbox::lineEdit(QStringLiteral("txtWindow"), this);
    txtWindow->setPlaceholderText(QStringLiteral("Mon-Fri 08:00-18:00"));
    cboPlanZone = new QComboBox(this);
    cboPlanZone->setObjectName(QStringLiteral("cboPlanZone"));
    cboPlanZone->setEditable(true);
    for (const QByteArray& id : QTimeZone::availableTimeZoneIds())
        cboPlanZone->addItem(QString::fromUtf8(id));
    cboPlanZone->setCurrentText(QString::fromUtf8(QTimeZone::systemTimeZone().id()));
    txtWarmupStart = WindowToolbox::lineEdit(QStringLiteral("txtWarmupStart"), this);
    txtWarmupStart->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
    txtWarmup = WindowToolbox::lineEdit(QStringLiteral("txtWarmup"), this);
    txtWarmup->setPlaceholderText(QStringLiteral("50, then doubling each day"));
    txtPerDomain = WindowToolbox::lineEdit(QStringLiteral("txtPerDomain"), this);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Provider's limits:"), cboPreset);
    form->addRow(QStringLiteral("At most per minute:"), txtPerMinute);
    form->addRow(QStringLiteral("At most per hour:"), txtPerHour);
    form->addRow(QStringLiteral("Recipients per 24 hours:"), txtPerDay);
    form->addRow(QStringLiteral("Sending window:"), txtWindow);
    form->addRow(QStringLiteral("Time zone:"), cboPlanZone);
    form->addRow(QStringLiteral("Warm-up from:"), txtWarmupStart);
    form->addRow(QStringLiteral("Warm-up daily caps:"), txtWarmup);
    form->addRow(QStringLiteral("Per minute to one domain:"), txtPerDomain);

    // activated comes only from the user's choice, not from setCurrentIndex or setCurrentText, so
    // showing a plan doesn't replace its own figures with the preset's.
    connect(cboPreset, &QComboBox::activated, this, &SendingPlanBox::presetChosen);
    // textEdited likewise leaves out setText, so filling the boxes from code doesn't count as
    // typing.
    for (QLineEdit* box :
         {txtPerMinute, txtPerHour, txtPerDay, txtWindow, txtWarmupStart, txtWarmup, txtPerDomain})
        connect(box, &QLineEdit::textEdited, this, [this] { m_touched = true; });
}

void SendingPlanBox::showPlan(const SendingPlan& plan)
{
    m_showing = true;
    const int preset = cboPreset->findText(plan.preset);
    // findText answers -1 for a name not in the list, which becomes index 0, no preset.
    cboPreset->setCurrentIndex(std::max(0, preset));
    txtPerMinute->setText(figureText(plan.perMinute));
    txtPerHour->setText(figureText(plan.perHour));
    txtPerDay->setText(figureText(plan.perDay));
    txtWindow->setText(SendingPlans::windowText(plan));
    // A plan without a zone leaves the box as it is, at first on the system's zone.
    if (!plan.zone.isEmpty())
        cboPlanZone->setCurrentText(plan.zone);
    txtWarmupStart->setText(plan.warmupStart.isValid()
                                ? plan.warmupStart.toString(QStringLiteral("yyyy-MM-dd"))
                                : QString());
    // The default ramp shows as an empty box with its placeholder; readPlan puts the ramp back
    // when a start date is given.
    txtWarmup->setText(plan.warmup == SendingPlans::defaultWarmup()
                           ? QString()
                           : SendingPlans::warmupText(plan.warmup));
    txtPerDomain->setText(figureText(plan.perDomainMinute));
    m_touched = plan.hasLimits();
    m_showing = false;
}

void SendingPlanBox::suggestFor(const QString& server)
{
    if (m_touched)
        return;
    if (const std::optional<Preset> preset = SendingPlans::presetForServer(server)) {
        cboPreset->setCurrentText(SendingPlans::presetName(*preset));
        // setCurrentText doesn't raise activated, so this call fills in the figures. It also sets
        // m_touched, which is therefore cleared after it.
        presetChosen(cboPreset->currentIndex());
        m_touched = false; // the suggestion follows the server until the user changes it
    }
}

// Replaces only the four figures; window, zone and warm-up stay as typed.
void SendingPlanBox::presetChosen(int index)
{
    if (m_showing || index < 0 || index >= int(std::size(Presets)))
        return;
    const SendingPlan limits = SendingPlans::preset(Presets[index]);
    txtPerMinute->setText(figureText(limits.perMinute));
    txtPerHour->setText(figureText(limits.perHour));
    txtPerDay->setText(figureText(limits.perDay));
    txtPerDomain->setText(figureText(limits.perDomainMinute));
    m_touched = true;
}

// Fills plan from the controls and stops at the first one that can't be read, with the message in
// problem and the box to focus in wrong. The plan is then only partly filled.
bool SendingPlanBox::readPlan(SendingPlan& plan, QString& problem, QLineEdit** wrong) const
{
    plan = SendingPlan();
    plan.preset = cboPreset->currentIndex() > 0 ? cboPreset->currentText() : QString();
    long long value = 0;
    const struct
    {
        QLineEdit* box;
        const char* what;
    } figures[] = {{txtPerMinute, "per minute"},
                   {txtPerHour, "per hour"},
                   {txtPerDay, "per 24 hours"},
                   {txtPerDomain, "per minute to one domain"}};
    // Same order as figures: values[1] comes from txtPerHour and goes to perHour.
    long long values[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (!readFigure(figures[i].box, value)) {
            problem = QStringLiteral("The figure %1 must be a whole number (empty for no limit).")
                          .arg(QLatin1String(figures[i].what));
            *wrong = figures[i].box;
            return false;
        }
        values[i] = value;
    }
    plan.perMinute = int(values[0]);
    plan.perHour = int(values[1]);
    plan.perDay = values[2];
    plan.perDomainMinute = int(values[3]);
    if (!SendingPlans::parseWindow(txtWindow->text(), plan)) {
        problem = QStringLiteral("The sending window takes days and hours, as Mon-Fri "
                                 "08:00-18:00.");
        *wrong = txtWindow;
        return false;
    }
    plan.zone = cboPlanZone->currentText().trimmed();
    const QString start = txtWarmupStart->text().trimmed();
    // Caps count only with a start date; without one they are not read.
    if (!start.isEmpty()) {
        plan.warmupStart = QDate::fromString(start, QStringLiteral("yyyy-MM-dd"));
        if (!plan.warmupStart.isValid()) {
            problem = QStringLiteral("The warm-up starts on a date, as 2027-02-01.");
            *wrong = txtWarmupStart;
            return false;
        }
        if (!SendingPlans::parseWarmup(txtWarmup->text(), plan.warmup)) {
            problem =
                QStringLiteral("The warm-up's daily caps are numbers above 0, as 50,100,200.");
            *wrong = txtWarmup;
            return false;
        }
        if (plan.warmup.isEmpty())
            plan.warmup = SendingPlans::defaultWarmup();
    }
    // Checks the plan as a whole once its parts have been read. The other boxes have passed their
    // own parsing by now, so wrong names the zone's.
    problem = SendingPlans::problem(plan);
    *wrong = cboPlanZone->lineEdit();
    return problem.isEmpty();
}

QString SendingPlanBox::problem()
{
    SendingPlan read;
    QString text;
    QLineEdit* wrong = nullptr;
    if (!readPlan(read, text, &wrong) && wrong)
        wrong->setFocus();
    return text;
}

// Drops the verdict and message of readPlan, so a plan that can't be read comes back incomplete;
// hence problem() first.
SendingPlan SendingPlanBox::plan() const
{
    SendingPlan read;
    QString text;
    QLineEdit* wrong = nullptr;
    readPlan(read, text, &wrong);
    return read;
}

} // namespace corvane
