// A lane hears only the answers to what it asked for, in order: the late answer of a member
// it dropped ahead never passes for the answer of the member it sends next.
#include "run/DeliveryLane.h"
#include "FakeTransport.h"
#include "ManualClock.h"
#include "transport/SmtpResult.h"

#include <QList>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

LaneMember member(const QString& address)
{
    LaneMember hand;
    hand.address = address;
    hand.message.setRecipient(QString(), address);
    return hand;
}

} // namespace

TEST(DeliveryLane, TheLateAnswerOfADroppedMemberIsNotTheNextOnes)
{
    ManualClock clock;
    auto server = std::make_shared<FakeTransport::Script>();
    server->clock = &clock;
    server->replies["a@x.org"] = {FakeTransport::Reply::refused()};
    DeliveryLane lane(std::make_unique<FakeTransport>(server), clock);
    QList<int> answers;
    QObject::connect(&lane, &DeliveryLane::sendFinished, &lane,
                     [&answers](int code) { answers << code; });

    lane.hold(member("a@x.org"));
    lane.send();
    lane.sendAhead(member("b@x.org")); // its end held: it waits behind a's answer
    ASSERT_TRUE(clock.runUntil([&] { return !answers.isEmpty(); }));
    ASSERT_EQ(answers, QList<int>{SmtpResult::RecipientRefused});

    // a was refused: b is abandoned, and the lane goes on with c on the same connection
    // before b's (cancelled) answer has come in.
    lane.dropAhead();
    lane.release();
    lane.hold(member("c@x.org"));
    lane.send();
    ASSERT_TRUE(clock.runUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers.last(), SmtpResult::Ok);
    EXPECT_EQ(lane.state(), DeliveryLane::State::Holding);
    EXPECT_EQ(server->abandonedAhead, QStringList{"b@x.org"});
}
