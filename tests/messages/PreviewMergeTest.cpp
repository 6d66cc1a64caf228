// The preview's merge of one member into the editor's document, and its address list.
#include "messages/PreviewMerge.h"
#include "messages/MemberAddressModel.h"
#include "support/DatabaseEngines.h"
#include "support/TestData.h"
#include "support/TestHome.h"

#include "../lists/ListFixture.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;
using Mode = PreviewMerge::Mode;

namespace {

// Stored values: EmailAdd, FirstName, LastName, Data1 … Data10.
QStringList stored(const QString& email, const QString& first, const QString& last,
                   const QStringList& data = {})
{
    QStringList values{email, first, last};
    // QStringList::value() gives an empty string past the end, so a short or absent data list is
    // filled up to ten entries and the result has 13 values.
    for (int i = 0; i < 10; ++i)
        values << data.value(i);
    return values;
}

// One row of the merge table: the message before, the member's stored values, and the message
// after. The name is printed when the row fails.
struct MergeCase
{
    const char* name;
    Mode mode;
    QString message;
    QStringList member;
    QString expected;
};

} // namespace

// The rows fix an order of replacement: fields are taken in column order, and a value already put
// in is searched again for the later ones. "Dear <<FirstName>>!" becomes "Dear <<LastName>>!" and
// then "Dear Lee!", while a FirstName token that arrives through LastName comes too late and
// stays.
TEST(PreviewMerge, ReplacesTokensAsThePreviewShowsThem)
{
    // Most values have spaces around them, so the expected text shows which fields are trimmed:
    // Data1 turns into "d1" but Data2 stays " d2 ".
    const QStringList ann = stored(" ann@x.org ", "  Ann ", " Lee ",
                                   {" d1 ", " d2 ", "d3", "", "", "", "", "", " d9 ", " d10 "});
    // In HTML mode a token is recognised by its escaped brackets, and values are escaped as they
    // go in. That is why a value of "<<LastName>>" turns into a token the next step finds, and why
    // quotes in a value cannot end the attribute around it.
    const QList<MergeCase> cases = {
        {"case-blind tokens", Mode::Text, "Hi <<firstname>> <<LASTNAME>> (<<EmailAdd>>)",
         stored("a@b.c", "Ann", "Lee"), "Hi Ann Lee (a@b.c)"},
        {"a value holding a later token", Mode::Text, "Dear <<FirstName>>!",
         stored("a@b.c", "<<LastName>>", "Lee"), "Dear Lee!"},
        {"a value holding an earlier token stays", Mode::Text, "<<LastName>>",
         stored("a@b.c", "Ann", "<<FirstName>>"), "<<FirstName>>"},
        {"text mode trims EmailAdd, names, Data1 and Data10 only", Mode::Text,
         "[<<EmailAdd>>][<<FirstName>>][<<LastName>>][<<Data1>>][<<Data2>>][<<Data9>>][<<Data10>>]",
         ann, "[ann@x.org][Ann][Lee][d1][ d2 ][ d9 ][d10]"},
        {"Data1 and Data10 are distinct", Mode::Text, "<<Data10>>/<<Data1>>",
         stored("a", "", "", {"one", "", "", "", "", "", "", "", "", "ten"}), "ten/one"},
        {"other tokens stay", Mode::Text, "<<List_ID>> <<Nick>> <<FirstName>",
         stored("a", "Ann", ""), "<<List_ID>> <<Nick>> <<FirstName>"},
        {"merges to nothing", Mode::Text, "<<LastName>>", stored("a", "Ann", ""), ""},
        {"html: escaped tokens of the document", Mode::Html,
         "<p>Dear &lt;&lt;firstNAME&gt;&gt; <b>&lt;&lt;LastName&gt;&gt;</b></p>",
         stored("a", "Ann", "Lee"), "<p>Dear Ann <b>Lee</b></p>"},
        {"html: values untrimmed and literal", Mode::Html, "<p>[&lt;&lt;FirstName&gt;&gt;]</p>",
         stored("a", " {\\b <i>x</i> & y} ", ""), "<p>[ {\\b &lt;i&gt;x&lt;/i&gt; &amp; y} ]</p>"},
        {"html: a value holding a later token", Mode::Html, "&lt;&lt;FirstName&gt;&gt;",
         stored("a", "<<LastName>>", "Lee"), "Lee"},
        {"html: a token split by formatting stays", Mode::Html, "&lt;&lt;First<b>Name</b>&gt;&gt;",
         stored("a", "Ann", ""), "&lt;&lt;First<b>Name</b>&gt;&gt;"},
        {"html: a value stays inside an attribute quoted either way", Mode::Html,
         "<td background=\"&lt;&lt;Data1&gt;&gt;\" title='&lt;&lt;Data1&gt;&gt;'>",
         stored("a", "", "", {"x\" src='/etc/hostname"}),
         "<td background=\"x&quot; src=&#39;/etc/hostname\" title='x&quot; "
         "src=&#39;/etc/hostname'>"},
        {"html: plain brackets are not the document's tokens", Mode::Html,
         "<a title=\"<<FirstName>>\">x</a>", stored("a", "Ann", ""),
         "<a title=\"<<FirstName>>\">x</a>"},
    };
    for (const MergeCase& test : cases) {
        // Trimming and the spelling of tokens differ between the modes, so the values must be
        // prepared for the same mode that merge() then uses.
        const MemberFields member = PreviewMerge::values(test.member, test.mode);
        EXPECT_EQ(PreviewMerge::merge(test.message, member, test.mode), test.expected) << test.name;
    }
}

TEST(MemberAddressModel, ListsAddressesInAddressOrderWithEachMembersOwnRow)
{
    // The members are added out of address order, one has no address, and two addresses differ
    // just in letter case, so each sorting rule has something to decide.
    TestData::list("Friends", {{"carol@x.org", "Carol"},
                               {"Bob@x.org", "Bob One"},
                               {"", "Nobody"},
                               {"alice@x.org", "Alice"},
                               {"bob@x.org", "Bob Two"}});
    // A second list in the same table; its address would sort near the front if load() did not
    // keep to the named list.
    TestData::list("Other", {{"aaron@x.org", "Aaron"}});
    MemberAddressModel model;
    // The list was made as "Friends": its name is matched without regard to letter case.
    model.load("friends");
    ASSERT_EQ(model.rowCount(), 5);
    QStringList shown;
    QStringList firstNames;
    for (int row = 0; row < model.rowCount(); ++row) {
        shown << model.data(model.index(row)).toString();
        // Index 1 is the first name. Collecting it beside the address proves that both come from
        // the same member, which the two Bobs could otherwise hide.
        firstNames << model.storedValues(row).value(1);
    }
    // No address first, then letter case ignored, equal addresses in the order added.
    EXPECT_EQ(shown, QStringList({"", "alice@x.org", "Bob@x.org", "bob@x.org", "carol@x.org"}));
    EXPECT_EQ(firstNames, QStringList({"Nobody", "Alice", "Bob One", "Bob Two", "Carol"}));
    // The rows are 0 to 4, so 5 is just past the end and yields an empty list, not an error.
    EXPECT_EQ(model.storedValues(5), QStringList());

    // No list of this name is made in this test. Loading it again must also drop the five rows of
    // the previous list.
    model.load("Empty");
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(MemberAddressModel, PagesReadInAnyOrderAgreeWithTheWholeList)
{
    // Enough members for several pages, with addresses missing and repeated across a page
    // boundary, read forwards, backwards and by jumps.
    ListCatalog::create("Big", QString());
    // Three full pages and 17 rows more, so the fourth page is a short one and the end of the list
    // does not fall on a page boundary.
    const int members = MemberAddressModel::PageSize * 3 + 17;
    // One transaction around the inserts spares a commit for each member.
    Connections_DB::gConnection().transaction([&] {
        for (int i = 0; i < members; ++i) {
            const QString address =
                i % 50 == 0 ? QString()
                            : QStringLiteral("m%1@x.org").arg(i % 300, 4, 10, QLatin1Char('0'));
            // The running number serves as first name, so members with equal addresses can still
            // be told apart.
            MemberService::addMember("Big", {address, QString::number(i)});
        }
    });
    // The reference comes from one plain query over the whole list. "EmailAdd IS NOT NULL" is 0
    // for a missing address and so sorts it first, and rowid keeps equal addresses in the order
    // added. Without ifnull, joining a null address would make the whole row null.
    const QStringList expected =
        rowsOf("SELECT ifnull(EmailAdd,'') || '|' || FirstName FROM Emails WHERE List_ID='Big' "
               "ORDER BY EmailAdd IS NOT NULL, EmailAdd, rowid");
    ASSERT_EQ(expected.size(), members);
    // Builds the same "address|first name" text as the query, so rows compare as strings.
    auto rowText = [](const MemberAddressModel& model, int row) {
        return model.address(row) + "|" + model.storedValues(row).value(1);
    };
    const QList<QList<int>> orders = {
        {0, 1, 2, 3}, // forwards
        {3, 2, 1, 0}, // backwards from the end
        {2, 0, 3, 1}, // jumps
    };
    for (const QList<int>& pages : orders) {
        // A new model for each order, so no page read in an earlier round can help this one.
        MemberAddressModel model;
        model.load("Big");
        ASSERT_EQ(model.rowCount(), members);
        for (int page : pages) {
            // The upper bound is cut to the number of members, because page 3 holds just 17 rows.
            for (int row = page * MemberAddressModel::PageSize;
                 row < std::min(members, (page + 1) * MemberAddressModel::PageSize); ++row)
                ASSERT_EQ(rowText(model, row), expected[row]) << "row " << row;
        }
    }
}

// Adds nothing to its base; the separate name lets this group of tests be set up for both engines.
class MemberAddressOnEngines : public corvane::test::EngineTest
{
};
CORVANE_ON_BOTH_ENGINES(MemberAddressOnEngines);

// The search looks at addresses and ignores letter case. An address that begins with the text wins
// over one that merely holds it, and within either kind the first in list order is taken.
TEST_P(MemberAddressOnEngines, FindsTheFirstAddressBeginningWithOrHoldingTheText)
{
    TestData::list("Friends", {{"carol@x.org", "Carol"},
                               {"Bob@x.org", "Bob One"},
                               {"", "Nobody"},
                               {"alice@y.org", "Alice"},
                               {"bob@x.org", "Bob Two"},
                               {"rob@x.org", "Rob"}});
    MemberAddressModel model;
    model.load("Friends");
    struct Case
    {
        const char* text;
        QString firstName; // of the member picked; "" for none
    };
    const Case cases[] = {
        {"bob", "Bob One"}, // begins with it; equal addresses in the order added
        {"OB@", "Bob One"}, // holds it: the first such address in the list's order
        {"ro", "Rob"},      // a beginning is preferred to an earlier address holding it
        {"@y.", "Alice"},   // letter case and place do not matter
        {"nobody", QString()}, {"", QString()},
    };
    for (const Case& c : cases) {
        const int row = model.rowOfFirstMatch(QString::fromUtf8(c.text));
        // A negative row means no match and must not be used to read values; it is turned into the
        // empty name the table expects.
        EXPECT_EQ(row < 0 ? QString() : model.storedValues(row).value(1), c.firstName) << c.text;
    }
}
