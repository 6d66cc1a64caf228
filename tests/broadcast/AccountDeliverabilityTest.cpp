// A delivery account's unsubscribe, DKIM and text-alternative settings: stored in a table of
// their own, checked for form before they are stored.
#include "broadcast/AccountDeliverability.h"
#include "BroadcastFixtures.h"
#include "support/DatabaseEngines.h"

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::BroadcastFixtures;

// These tests run once on each database engine.
class AccountDeliverabilityOnEngines : public corvane::test::EngineTest
{
};
CORVANE_ON_BOTH_ENGINES(AccountDeliverabilityOnEngines);

// Follows one account's settings from the defaults through saving to removal. The name is written
// as "Office", "OFFICE" and "office" along the way, so the lookup has to ignore case.
TEST_P(AccountDeliverabilityOnEngines, DefaultsStoredValuesAndRemoval)
{
    // Nothing has been saved for this account yet; reading must give usable defaults and not fail.
    const Deliverability none = AccountDeliverability::read("Office");
    EXPECT_FALSE(none.signs());
    EXPECT_FALSE(none.hasUnsubscribe());
    EXPECT_TRUE(none.textAlternative);

    Deliverability s;
    // The spaces around this address and around returnPath are deliberate: the values read back
    // below must come without them.
    s.unsubscribeMailto = " leave@shop.example ";
    s.unsubscribeUrl = "https://shop.example/u?e=<<EmailAdd>>";
    s.dkimDomain = "shop.example";
    s.dkimSelector = "s1";
    s.dkimKeyFile = "/keys/dkim.pem";
    s.textAlternative = false;
    s.returnPath = " bounce@shop.example ";
    AccountDeliverability::save("Office", s);
    AccountDeliverability::save("Office", s); // replaces, never adds a second row
    const Deliverability read = AccountDeliverability::read("OFFICE");
    EXPECT_EQ(read.unsubscribeMailto, "leave@shop.example");
    EXPECT_EQ(read.unsubscribeUrl, s.unsubscribeUrl);
    EXPECT_EQ(read.dkimKeyFile, s.dkimKeyFile);
    EXPECT_FALSE(read.textAlternative);
    EXPECT_EQ(read.returnPath, "bounce@shop.example");
    EXPECT_TRUE(read.signs());
    // Counts the rows directly, since reading the settings back would not reveal a duplicate left
    // by the second save.
    EXPECT_EQ(BroadcastFixtures::db().scalar("SELECT count(*) FROM AccountDeliverability").toInt(),
              1);

    AccountDeliverability::remove("office");
    // After removal the account reads like one that never had settings.
    EXPECT_FALSE(AccountDeliverability::read("Office").signs());
}

// problem() returns an empty text for acceptable settings and an explanation otherwise, so each
// row only states whether the text should be empty.
TEST_P(AccountDeliverabilityOnEngines, SettingsCheckedForForm)
{
    struct Case
    {
        QString mailto, url, domain, selector, key;
        bool ok;
        // Placed after ok with a default, so rows that do not concern the return path can leave it
        // out.
        QString returnPath = {};
    };
    // The DKIM rows accept domain, selector and key together or all blank, and refuse a missing
    // selector or a key alone. Placeholders such as <<EmailAdd>> pass in the unsubscribe fields
    // but not in the return path. The two long return paths mark a length limit: 31 letters before
    // the @ pass (44 characters in all), 32 fail (45).
    const Case cases[] = {
        {"", "", "", "", "", true},
        {"leave@shop.example", "https://shop.example/u?e=<<EmailAdd>>", "", "", "", true},
        {"mailto:leave@shop.example?subject=<<EmailAdd>>", "", "", "", "", true},
        {"", "https://shop.example/u/<<Data1>>/<<EmailAdd>>", "", "", "", true},
        {"", "", "shop.example", "s1", "/k.pem", true},
        {"leave", "", "", "", "", false},
        {"leave me@shop.example", "", "", "", "", false},
        {"@shop.example", "", "", "", "", false},
        {"", "http://shop.example/u", "", "", "", false},
        {"", "shop.example/u", "", "", "", false},
        {"", "https:// shop.example/u", "", "", "", false},
        {"", "", "shop.example", "", "/k.pem", false},
        {"", "", "", "", "/k.pem", false},
        {"", "", "", "", "", true, "bounce@shop.example"},
        {"", "", "", "", "", true, "bounces+news@shop.example"},
        {"", "", "", "", "", true, QString(31, 'b') + "@shop.example"},
        {"", "", "", "", "", false, QString(32, 'b') + "@shop.example"},
        {"", "", "", "", "", false, "bounce"},
        {"", "", "", "", "", false, "bounce+<<EmailAdd>>@shop.example"},
        {"", "", "", "", "", false, "bounce me@shop.example"},
        {"", "", "", "", "", false, "<bounce@shop.example>"},
    };
    for (const Case& c : cases) {
        Deliverability s;
        s.unsubscribeMailto = c.mailto;
        s.unsubscribeUrl = c.url;
        s.dkimDomain = c.domain;
        s.dkimSelector = c.selector;
        s.dkimKeyFile = c.key;
        s.returnPath = c.returnPath;
        // The inputs and the returned text are printed on failure, because the loop alone would
        // not tell which row was wrong.
        EXPECT_EQ(AccountDeliverability::problem(s).isEmpty(), c.ok)
            << c.mailto.toStdString() << " " << c.url.toStdString() << " "
            << c.returnPath.toStdString() << " " << AccountDeliverability::problem(s).toStdString();
    }
}
