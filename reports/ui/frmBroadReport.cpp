/*
 * Shows a broadcast entry's results in a dialog: counted outcomes, the period and sending plan as
 * text, and two charts. The constructor builds the widgets once and ends in reload(), which reads
 * the figures through BroadcastReport and then runs showPlan(), drawRate() and drawDomains(); the
 * Refresh button takes the same path. Nothing read is kept between reloads: each step asks again
 * by m_entry and replaces what its labels or chart held, so the widgets must exist before the
 * first reload().
 */
#include "reports/ui/frmBroadReport.h"

#include "core/Error.h"
#include "reports/BroadcastReport.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowToolbox.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>

namespace corvane {
namespace {

const QString Title = QStringLiteral("Broadcast Report");

QLabel* figure(const QString& name, QWidget* parent)
{
    QLabel* label = WindowToolbox::label(QStringLiteral("0"), parent, name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The view takes ownership of the chart, and the parent owns the view. Series and axes are left to
// drawRate() and drawDomains(), which put in new ones at each reload.
QChartView* chartView(const QString& name, const QString& title, QWidget* parent)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto* view = new QChartView(chart, parent);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(220);
    return view;
}

QString number(long long value)
{
    return QLocale().toString(value);
}

} // namespace

frmBroadReport::frmBroadReport(const EntryKey& entry, QWidget* parent)
    : QDialog(parent)
    , m_entry(entry)
{
    setObjectName(QStringLiteral("frmBroadReport"));
    setWindowTitle(Title + QStringLiteral(" - ") + entry.group + QStringLiteral(" / ") +
                   entry.list + QStringLiteral(" / ") + entry.message);

    auto* figures = new QGroupBox(QStringLiteral("What became of the broadcast"), this);
    auto* grid = new QGridLayout(figures);
    txtSent = figure(QStringLiteral("txtSent"), figures);
    txtSkipped = figure(QStringLiteral("txtSkipped"), figures);
    txtRefused = figure(QStringLiteral("txtRefused"), figures);
    txtRetried = figure(QStringLiteral("txtRetried"), figures);
    txtBounced = figure(QStringLiteral("txtBounced"), figures);
    txtComplaints = figure(QStringLiteral("txtComplaints"), figures);
    txtUnsubscribed = figure(QStringLiteral("txtUnsubscribed"), figures);
    const QList<QPair<QString, QLabel*>> rows = {
        {QStringLiteral("Sent:"), txtSent},
        {QStringLiteral("Skipped:"), txtSkipped},
        {QStringLiteral("Refused:"), txtRefused},
        {QStringLiteral("Retried:"), txtRetried},
        {QStringLiteral("Bounced:"), txtBounced},
        {QStringLiteral("Complaints:"), txtComplaints},
        {QStringLiteral("Unsubscribed:"), txtUnsubscribed},
    };
    // Four figures to a row, each taking two columns, caption then value. Complaints has index 5,
    // so it goes to row 5 / 4 = 1, with its caption in column (5 % 4) * 2 = 2 and its value in
    // column 3.
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(new QLabel(rows[i].first, figures), i / 4, (i % 4) * 2);
        grid->addWidget(rows[i].second, i / 4, (i % 4) * 2 + 1);
    }
    lblPeriod = new QLabel(this);
    lblPeriod->setObjectName(QStringLiteral("lblPeriod"));
    lblPeriod->setWordWrap(true);
    lblPlan = new QLabel(this);
    lblPlan->setObjectName(QStringLiteral("lblPlan"));
    lblPlan->setWordWrap(true);

    chtRate = chartView(QStringLiteral("chtRate"), QStringLiteral("Copies sent per minute"), this);
    chtDomains =
        chartView(QStringLiteral("chtDomains"), QStringLiteral("Outcome per domain"), this);

    cmdRefresh = new QPushButton(QStringLiteral("Refresh"), this);
    cmdRefresh->setObjectName(QStringLiteral("cmdRefresh"));
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    auto* buttons = WindowToolbox::buttonRow({cmdRefresh, cmdClose});

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(figures);
    layout->addWidget(lblPeriod);
    layout->addWidget(lblPlan);
    layout->addWidget(chtRate, 1);
    layout->addWidget(chtDomains, 1);
    layout->addLayout(buttons);
    resize(760, 680);

    connect(cmdRefresh, &QPushButton::clicked, this, &frmBroadReport::reload);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    // Runs last because it writes to the labels and charts made above. An Error while reading is
    // reported by reload() itself, so the dialog is still constructed.
    reload();
}

void frmBroadReport::reload()
{
    try {
        const ReportFigures f = BroadcastReport::figures(m_entry);
        txtSent->setText(number(f.sent));
        txtSkipped->setText(number(f.skipped));
        txtRefused->setText(number(f.refused));
        txtRetried->setText(number(f.retried));
        // An address with both a hard and a soft bounce counts once in the total but in both
        // brackets: one such address alone reads "1 (hard 1, soft 1)".
        txtBounced->setText(
            QStringLiteral("%1 (hard %2, soft %3)")
                .arg(number(f.bounced), number(f.hardBounces), number(f.softBounces)));
        txtComplaints->setText(number(f.complaints));
        txtUnsubscribed->setText(number(f.unsubscribed));
        // first is invalid when the entry has no run events, and last is then not read.
        lblPeriod->setText(f.first.isValid()
                               ? QStringLiteral("Runs from %1 to %2.")
                                     .arg(QLocale().toString(f.first, QLocale::ShortFormat),
                                          QLocale().toString(f.last, QLocale::ShortFormat))
                               : QStringLiteral("The broadcast has not been sent yet."));
        showPlan();
        drawRate();
        drawDomains();
    } catch (const Error& error) {
        Dialogs::warning(this, error.fullText(), Title);
    }
}

// "Copies per day: 2027-01-04: 12, 2027-01-05: 3. The other 40: Finishes on Wed about 11:20."
void frmBroadReport::showPlan()
{
    QStringList days;
    for (const DayFigures& day : BroadcastReport::sentPerDay(m_entry))
        days << QStringLiteral("%1: %2").arg(day.day.toString(Qt::ISODate), number(day.sent));
    QString text;
    if (!days.isEmpty())
        text = QStringLiteral("Copies per day: %1.").arg(days.join(QStringLiteral(", ")));
    const RestFigures rest = BroadcastReport::rest(m_entry, QDateTime::currentDateTimeUtc());
    // goesBy is invalid both when nothing is left and when the plan holds nothing back, so members
    // may remain without a sentence here. The leading space parts the sentence from the days; with
    // no days yet, trimmed() below removes it.
    if (rest.goesBy.isValid())
        text += QStringLiteral(" The other %1: %2.").arg(number(rest.remaining), rest.text);
    lblPlan->setText(text.trimmed());
    lblPlan->setVisible(!text.isEmpty());
}

void frmBroadReport::drawRate()
{
    QChart* chart = chtRate->chart();
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes())
        chart->removeAxis(axis);
    auto* series = new QLineSeries;
    series->setName(QStringLiteral("Copies"));
    // A run of one minute has a single point, and a line needs two to show; the point marker keeps
    // it visible.
    series->setPointsVisible(true);
    // In time order, which the front() and back() calls below rely on. Minutes without copies are
    // not in the list, so the line runs straight from one neighbour to the next instead of
    // dropping to zero.
    const QList<MinuteFigures> minutes = BroadcastReport::sentPerMinute(m_entry);
    long long highest = 0;
    for (const MinuteFigures& minute : minutes) {
        series->append(double(minute.minute.toMSecsSinceEpoch()), double(minute.sent));
        highest = std::max(highest, minute.sent);
    }
    chart->addSeries(series);
    chart->legend()->hide();
    auto* time = new QDateTimeAxis;
    const bool oneDay =
        minutes.isEmpty() || minutes.front().minute.date() == minutes.back().minute.date();
    time->setFormat(oneDay ? QStringLiteral("HH:mm") : QStringLiteral("dd MMM HH:mm"));
    if (!minutes.isEmpty()) {
        // A run of one minute still gets a span to draw in.
        const QDateTime from = minutes.front().minute.addSecs(-60);
        const QDateTime to = minutes.back().minute.addSecs(60);
        // A run within 10:05 alone spans 10:04 to 10:06: 120 seconds give 120 / 60 + 1 = 3 ticks.
        // A run from 10:00 to 10:30 would give 33, which the clamp holds to 7.
        time->setRange(from, to);
        // One tick a minute for short runs, so no two ticks read the same.
        time->setTickCount(int(std::clamp<qint64>(from.secsTo(to) / 60 + 1, 2, 7)));
    }
    auto* copies = new QValueAxis;
    // A tenth of head room above the highest point: 50 copies give a top of 55. With no copies the
    // 1 stands in, so the axis does not collapse to a range of 0 to 0.
    copies->setRange(0, double(std::max<long long>(highest, 1)) * 1.1);
    copies->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(time, Qt::AlignBottom);
    chart->addAxis(copies, Qt::AlignLeft);
    // Both the series and the axis have to be in the chart before they can be attached to each
    // other.
    series->attachAxis(time);
    series->attachAxis(copies);
}

void frmBroadReport::drawDomains()
{
    QChart* chart = chtDomains->chart();
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes())
        chart->removeAxis(axis);
    // One bar set per outcome. For each domain the loop adds one value to every set and one name
    // to domains, so position i means the same domain in all five.
    auto* sent = new QBarSet(QStringLiteral("Sent"));
    auto* refused = new QBarSet(QStringLiteral("Refused"));
    auto* bounced = new QBarSet(QStringLiteral("Bounced"));
    auto* complaints = new QBarSet(QStringLiteral("Complaints"));
    QStringList domains;
    long long highest = 0;
    for (const DomainFigures& domain : BroadcastReport::byDomain(m_entry)) {
        domains << (domain.domain.isEmpty() ? QStringLiteral("(none)") : domain.domain);
        *sent << double(domain.sent);
        *refused << double(domain.refused);
        *bounced << double(domain.bounced);
        *complaints << double(domain.complaints);
        highest = std::max({highest, domain.sent, domain.refused, domain.bounced});
    }
    auto* series = new QBarSeries;
    series->append({sent, refused, bounced, complaints});
    chart->addSeries(series);
    chart->legend()->show();
    auto* names = new QBarCategoryAxis;
    names->append(domains);
    auto* counts = new QValueAxis;
    counts->setRange(0, double(std::max<long long>(highest, 1)) * 1.1);
    counts->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(names, Qt::AlignBottom);
    chart->addAxis(counts, Qt::AlignLeft);
    series->attachAxis(names);
    series->attachAxis(counts);
}

} // namespace corvane
