// Delivery-account passwords are kept in the vault's protected form.
#include "BroadcastFixtures.h"
#include "core/PasswordVault.h"

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::BroadcastFixtures;
namespace TestData = corvane::test::TestData;

namespace {

QString storedPassword(const QString& account)
{
    Statement s =
        BroadcastFixtures::db().prepare("SELECT Password FROM DeliverAccount WHERE BroadAccount=?");
    s.bind(1, account);
    return s.step() ? s.text(0) : QString("<none>");
}

} // namespace

// Checks both directions: a new password is stored protected, and an unprotected one stays
// readable until the next save converts it.
TEST(PasswordVault, PlainStoredValueIsReadAsPlainAndProtectedOnSave)
{
    DeliveryAccount a = TestData::account("old");
    a.authentication = true;
    a.userName = "user";
    a.setPassword("first");
    ASSERT_EQ(AccountService::create(a), AccountService::SaveOutcome::Saved);
    EXPECT_TRUE(storedPassword("old").startsWith("enc:v1:"));
    EXPECT_EQ(AccountService::find("old")->clearPassword(), "first");

    // A file written before protection holds the password in clear.
    BroadcastFixtures::db().exec("UPDATE DeliverAccount SET Password='legacy pw'");
    std::optional<DeliveryAccount> legacy = AccountService::find("old");
    ASSERT_TRUE(legacy);
    EXPECT_EQ(legacy->clearPassword(), "legacy pw");

    // Only the description changes and setPassword is not called, so the protection checked below
    // has to come from update() itself.
    legacy->description = "saved again";
    ASSERT_EQ(AccountService::update(*legacy), AccountService::SaveOutcome::Saved);
    const QString after = storedPassword("old");
    EXPECT_TRUE(after.startsWith("enc:v1:"));
    // Undoing the protection must give the old text back, which shows that the value was converted
    // and not replaced.
    EXPECT_EQ(PasswordVault::unprotect(after), "legacy pw");
}
