#pragma once

#include <QString>

namespace corvane {

/// The three pacing ticks of the global sending options.
struct OptionTicks
{
    bool blockOp = false;  // send in blocks with a pause between them
    bool delayOp = false;  // wait between two messages
    bool timeDelay = true; // send with no time delays

    bool operator==(const OptionTicks&) const = default;
};

/// The global sending options: the one row of SMTPoption.
struct SendingOptions
{
    int port = 25;        // outgoing mail server port
    int timeout = 60;     // server time-out in seconds
    int block = 0;        // messages in one block
    int blockSeconds = 0; // pause after each block, in seconds
    int delay = 0;        // milliseconds between two messages
    OptionTicks ticks;

    bool operator==(const SendingOptions&) const = default;
};

/// The five numbers as typed in their boxes, before they are checked.
struct OptionTexts
{
    QString port, timeout, block, blockSeconds, delay;
};

/// Rules and storage of the global sending options.
namespace SendingOptionsService {

enum class Box { BlockOp, DelayOp, TimeDelay };

/// Which of the five numbers is wrong first, in box order (0 port, 1 time-out, 2 block,
/// 3 pause, 4 delay), or -1 when all are good: whole numbers, port 1-65535, time-out 1-3600,
/// the others 0 or more.
int firstInvalid(const OptionTexts& texts);
/// The numbers of valid texts (call firstInvalid first).
SendingOptions parse(const OptionTexts& texts, const OptionTicks& ticks);
/// The texts the boxes show for stored options.
OptionTexts texts(const SendingOptions& options);
/// The message for wrong numbers.
QString invalidMessage();

/// The ticks after one box changed to ticked, with every rule that follows from it applied:
/// ticking blocks or delay clears "no time delays"; clearing the last of blocks and delay
/// ticks it; ticking "no time delays" clears the other two. A box set to the state it
/// already has changes nothing.
OptionTicks applyTick(OptionTicks current, Box box, bool ticked);
/// The ticks the option boxes show after loading stored values: starting from all clear, the
/// stored ticks are set in the order blocks, delay, no time delays, each running the rules.
OptionTicks loadTicks(const OptionTicks& stored);
/// The ticks named by a pacing mode word: "none", "delay", "blocks", "blocks+delay"; false
/// for any other word.
bool ticksForMode(const QString& mode, OptionTicks& ticks);
/// The mode word of ticks (the reverse of ticksForMode).
QString modeOf(const OptionTicks& ticks);

/// The stored options.
SendingOptions read();
/// Stores the options in the one row of SMTPoption (creating it when it is missing).
void save(const SendingOptions& options);

} // namespace SendingOptionsService
} // namespace corvane
