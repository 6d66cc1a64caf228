// The names of a list's data columns, kept per list on either engine.
#include "ListFixture.h"

#include "core/Error.h"
#include "datastore/ChangeNotifier.h"
#include "lists/ColumnLabels.h"
#include "support/DatabaseEngines.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

class ColumnLabelsOnEngines : public corvane::test::EngineTest
{
};
CORVANE_ON_BOTH_ENGINES(ColumnLabelsOnEngines);

// Positions count from 1 as in Data1 to Data10, so {3, "Zip code"} fills labels[2]; a position
// outside 1 to Count would index past the list.
QStringList tenWith(std::initializer_list<std::pair<int, QString>> named)
{
    QStringList labels;
    for (int i = 0; i < ColumnLabels::Count; ++i)
        labels << QString();
    for (const auto& [position, label] : named)
        labels[position - 1] = label;
    return labels;
}

TEST_P(ColumnLabelsOnEngines, AreKeptPerListAndGoWithTheList)
{
    ListCatalog::create("Customers", QString());
    ListCatalog::create("Staff", QString());
    EXPECT_EQ(ColumnLabels::of("Customers"), tenWith({}));
    int announced = 0;
    const QMetaObject::Connection counting =
        QObject::connect(&ChangeNotifier::instance(), &ChangeNotifier::listsChanged,
                         &ChangeNotifier::instance(), [&] { ++announced; });

    // The name's case differs from the created list's, the padded label must come back trimmed,
    // and the tab must come back as a space.
    ColumnLabels::set("customers", {"  Town ", "", "Zip\tcode", "", "", "", "", "", "", "Ñame"});
    ColumnLabels::set("Staff", {"Desk"});

    // The lambda holds a reference to the local counter while the notifier outlives this test, so
    // the connection must end here.
    QObject::disconnect(counting);
    // One announcement for each call to set, however many labels it carries; the two creates came
    // before the connection.
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(ColumnLabels::of("CUSTOMERS"),
              tenWith({{1, "Town"}, {3, "Zip code"}, {10, QString::fromUtf8("Ñame")}}));
    EXPECT_EQ(ColumnLabels::of("Staff"), tenWith({{1, "Desk"}}));
    const QStringList customers = ColumnLabels::of("Customers");
    EXPECT_EQ(ColumnLabels::headerOf(customers, 1), "Town");
    // A column without a label falls back to its field name.
    EXPECT_EQ(ColumnLabels::headerOf(customers, 2), "Data2");
    EXPECT_EQ(ColumnLabels::fieldCaption(customers, "Data1"), "Data1 (Town)");
    EXPECT_EQ(ColumnLabels::fieldCaption(customers, "Data2"), "Data2");
    EXPECT_EQ(ColumnLabels::fieldCaption(customers, "Data10"), QString::fromUtf8("Data10 (Ñame)"));
    EXPECT_EQ(ColumnLabels::fieldCaption(customers, "FirstName"), "FirstName");

    // Setting again replaces the names; an empty one removes it.
    ColumnLabels::set("Customers", {"", "Phone"});
    // Giving two labels also clears positions 3 and 10, set earlier.
    EXPECT_EQ(ColumnLabels::of("Customers"), tenWith({{2, "Phone"}}));

    ListCatalog::remove("Customers");
    // Counts the stored rows directly, before a new list takes the same name and could inherit
    // them.
    EXPECT_EQ(countOf("SELECT count(*) FROM ListColumnLabel WHERE List_ID='Customers'"), 0);
    ListCatalog::create("Customers", QString());
    EXPECT_EQ(ColumnLabels::of("Customers"), tenWith({}));
    EXPECT_EQ(ColumnLabels::of("Staff"), tenWith({{1, "Desk"}}));
}

TEST_P(ColumnLabelsOnEngines, ListThatDoesNotExistIsRefused)
{
    Connections_DB::OpenDatabase();
    try {
        ColumnLabels::set("nobody", {"Town"});
        // Reached only when set does not throw; FAIL then leaves the test at once.
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.number(), ListError::NoSuchList);
    }
    // The refusal must also leave nothing stored, under whatever list name.
    EXPECT_EQ(countOf("SELECT count(*) FROM ListColumnLabel"), 0);
}

} // namespace
