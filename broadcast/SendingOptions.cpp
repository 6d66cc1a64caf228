/*
 * Checks, converts and stores the global sending options, and applies the rules that bind the
 * three pacing ticks. Typed texts go through firstInvalid, then parse, then save; read and texts
 * lead back from the stored row to the boxes. The tick functions keep no state: each works on the
 * values it is given, and loadTicks replays stored ticks through applyTick so that loading and
 * clicking follow the same rules.
 */
#include "broadcast/SendingOptions.h"

#include "broadcast/BroadcastSql.h"
#include "datastore/Statement.h"

#include <QList>

#include <utility>

namespace corvane::SendingOptionsService {
namespace {

// Range of each box in box order.
const std::pair<long long, long long> Ranges[] = {
    {1, 65535}, {1, 3600}, {0, 2147483647}, {0, 2147483647}, {0, 2147483647}};

// The order must match Ranges, since firstInvalid uses one index for both and returns it as the
// box number.
QList<QString> inBoxOrder(const OptionTexts& texts)
{
    return {texts.port, texts.timeout, texts.block, texts.blockSeconds, texts.delay};
}

// Accepts ASCII digits with optional surrounding spaces, so "+25", "-1" and "2.5" all fail. The
// value is meaningful only when the result is true.
bool wholeNumberIn(const QString& text, long long low, long long high, long long& value)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    for (const QChar c : trimmed) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    // With only digits left, the conversion can fail just by overflowing long long, and ok catches
    // that.
    bool ok = false;
    value = trimmed.toLongLong(&ok);
    return ok && value >= low && value <= high;
}

} // namespace

int firstInvalid(const OptionTexts& texts)
{
    const QList<QString> boxes = inBoxOrder(texts);
    for (int i = 0; i < boxes.size(); ++i) {
        long long value = 0;
        if (!wholeNumberIn(boxes[i], Ranges[i].first, Ranges[i].second, value))
            return i;
    }
    return -1;
}

// Nothing is reported from here: toInt gives 0 for a text it cannot convert. After firstInvalid
// has returned -1 every number fits, because the largest upper limit, 2147483647, is also the
// largest 32-bit int.
SendingOptions parse(const OptionTexts& texts, const OptionTicks& ticks)
{
    SendingOptions options;
    options.port = texts.port.trimmed().toInt();
    options.timeout = texts.timeout.trimmed().toInt();
    options.block = texts.block.trimmed().toInt();
    options.blockSeconds = texts.blockSeconds.trimmed().toInt();
    options.delay = texts.delay.trimmed().toInt();
    options.ticks = ticks;
    return options;
}

OptionTexts texts(const SendingOptions& options)
{
    return {QString::number(options.port), QString::number(options.timeout),
            QString::number(options.block), QString::number(options.blockSeconds),
            QString::number(options.delay)};
}

QString invalidMessage()
{
    return QStringLiteral("Please enter whole numbers for the port, time-out, block, pause and "
                          "delay.");
}

OptionTicks applyTick(OptionTicks t, Box box, bool ticked)
{
    switch (box) {
    case Box::BlockOp:
        // Leaving early on an unchanged state matters for loading: clearing a box that is already
        // clear would otherwise tick timeDelay.
        if (t.blockOp == ticked)
            return t;
        t.blockOp = ticked;
        // Example: from blocks and delay both ticked, clearing blocks leaves delay alone; clearing
        // delay next finds both clear and ticks timeDelay.
        if (ticked)
            t.timeDelay = false;
        else if (!t.delayOp)
            t.timeDelay = true;
        return t;
    case Box::DelayOp:
        if (t.delayOp == ticked)
            return t;
        t.delayOp = ticked;
        if (ticked)
            t.timeDelay = false;
        else if (!t.blockOp)
            t.timeDelay = true;
        return t;
    case Box::TimeDelay:
        if (t.timeDelay == ticked)
            return t;
        // Clearing this box ticks neither of the others, so all three can end up clear.
        t.timeDelay = ticked;
        if (ticked) {
            t.blockOp = false;
            t.delayOp = false;
        }
        return t;
    }
    return t;
}

OptionTicks loadTicks(const OptionTicks& stored)
{
    // The start must be all clear, not the struct's default, where timeDelay is true. Order
    // decides conflicts: if all three are stored as true, blocks and delay are set first, then
    // timeDelay clears both. If all are stored as false, all stay clear.
    OptionTicks shown{false, false, false};
    shown = applyTick(shown, Box::BlockOp, stored.blockOp);
    shown = applyTick(shown, Box::DelayOp, stored.delayOp);
    shown = applyTick(shown, Box::TimeDelay, stored.timeDelay);
    return shown;
}

// The words match exactly, including letter case; an unknown word leaves ticks as they were.
bool ticksForMode(const QString& mode, OptionTicks& ticks)
{
    if (mode == QLatin1String("none"))
        ticks = {false, false, true};
    else if (mode == QLatin1String("delay"))
        ticks = {false, true, false};
    else if (mode == QLatin1String("blocks"))
        ticks = {true, false, false};
    else if (mode == QLatin1String("blocks+delay"))
        ticks = {true, true, false};
    else
        return false;
    return true;
}

QString modeOf(const OptionTicks& ticks)
{
    // timeDelay is tested first and wins over the other two. All three clear also gives "none", so
    // that state comes back from ticksForMode with timeDelay ticked.
    if (ticks.timeDelay)
        return QStringLiteral("none");
    if (ticks.blockOp && ticks.delayOp)
        return QStringLiteral("blocks+delay");
    if (ticks.blockOp)
        return QStringLiteral("blocks");
    if (ticks.delayOp)
        return QStringLiteral("delay");
    return QStringLiteral("none");
}

SendingOptions read()
{
    SendingOptions options;
    Statement row = BroadcastSql::prepare(
        QStringLiteral("SELECT SMTPport, Timeout, Block, BlockSec, Delay, BlockOp, DelayOp, "
                       "TimeDelay FROM SMTPoption ORDER BY rowid LIMIT 1"));
    // Without a row the defaults of SendingOptions stand.
    if (!row.step())
        return options;
    options.port = int(row.integer(0));
    options.timeout = int(row.integer(1));
    options.block = int(row.integer(2));
    options.blockSeconds = int(row.integer(3));
    options.delay = int(row.integer(4));
    options.ticks = {row.integer(5) != 0, row.integer(6) != 0, row.integer(7) != 0};
    return options;
}

void save(const SendingOptions& o)
{
    // One list serves both statements below, so their columns must stay in this same order.
    const QVariantList values = {o.port,  o.timeout,       o.block,         o.blockSeconds,
                                 o.delay, o.ticks.blockOp, o.ticks.delayOp, o.ticks.timeDelay};
    BroadcastSql::atomically([&] {
        // Aims at the row with the lowest rowid, the one read returns. On an empty table
        // min(rowid) is null, the update matches nothing and the insert follows.
        const long long changed = BroadcastSql::run(
            QStringLiteral("UPDATE SMTPoption SET SMTPport=?, Timeout=?, Block=?, BlockSec=?, "
                           "Delay=?, BlockOp=?, DelayOp=?, TimeDelay=? WHERE rowid=(SELECT "
                           "min(rowid) FROM SMTPoption)"),
            values);
        if (changed == 0) {
            BroadcastSql::run(QStringLiteral("INSERT INTO SMTPoption (SMTPport, Timeout, Block, "
                                             "BlockSec, Delay, BlockOp, DelayOp, TimeDelay) "
                                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                              values);
        }
    });
}

} // namespace corvane::SendingOptionsService
