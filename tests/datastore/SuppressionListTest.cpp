/*
 * Checks the list of suppressed addresses through the static functions of SuppressionList: adding,
 * looking up, removing, import, export and the change signal. Several tests assert total counts or
 * read entry 0, so they hold only when each starts from an empty list. The tests on both engines
 * go further and compare three routes to one answer: contains, the set of folded keys, and a query
 * that folds inside SQL. The last test feeds the SQL folding each character that folds and expects
 * the program's own key back.
 */
#include "datastore/SuppressionList.h"
#include "core/Error.h"
#include "datastore/CaseFold.h"
#include "datastore/ChangeNotifier.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"
#include "support/DatabaseEngines.h"
#include "support/ScratchFiles.h"

#include <QObject>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::readBytes;
using corvane::test::scratchPath;
using corvane::test::writeBytes;

namespace {

// Gives the addresses as the list spells them, in the order of all(), so comparing with a literal
// list checks order and spelling as well as content.
QStringList addresses()
{
    QStringList result;
    for (const Suppression& entry : SuppressionList::all())
        result << entry.address;
    return result;
}

} // namespace

TEST(SuppressionList, AddressesCompareWithoutRegardToCaseAndAreKeptOnce)
{
    // The result counts new entries. The blanks around the second address must be gone before it
    // is stored, as the lookups and the spelling expected further down have none.
    EXPECT_EQ(SuppressionList::add({"Ann@Example.com", " bob@example.com "},
                                   SuppressionReason::Unsubscribed),
              2);
    EXPECT_TRUE(SuppressionList::contains("ann@example.COM"));
    EXPECT_TRUE(SuppressionList::contains("BOB@example.com"));
    EXPECT_FALSE(SuppressionList::contains("carl@example.com"));

    // The second entry for the same address adds nothing and keeps the first reason.
    EXPECT_FALSE(SuppressionList::add(
        Suppression{"ANN@example.com", SuppressionReason::Complaint, {}, {}, {}, {}}));
    const QList<Suppression> all = SuppressionList::all();
    // An ASSERT, because the checks below index entries 0 and 1 and would read out of range on a
    // shorter list.
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].address, "Ann@Example.com");
    EXPECT_EQ(all[0].reason, SuppressionReason::Unsubscribed);
    // The call gave only addresses and a reason, so a valid date must have been filled in while
    // adding.
    EXPECT_TRUE(all[0].date.isValid());
    EXPECT_EQ(all[1].address, "bob@example.com");

    // Counts entries removed, not addresses asked for: one of the two matches, and the unknown one
    // is passed over without an error.
    EXPECT_EQ(SuppressionList::remove({"ann@EXAMPLE.com", "nobody@example.com"}), 1);
    EXPECT_EQ(addresses(), QStringList({"bob@example.com"}));
}

TEST(SuppressionList, InvalidAddressAddsNothing)
{
    for (const char* bad : {"", "   ", "not-an-address", "a b@example.com"}) {
        EXPECT_THROW(SuppressionList::add({"ok@example.com", bad}, SuppressionReason::Manual),
                     Error)
            << bad;
    }
    EXPECT_EQ(SuppressionList::count(), 0);
}

TEST(SuppressionList, ReturnDetailsAreKept)
{
    // The text has no offset, so Qt reads it as local time. It has whole seconds only, so the
    // equality below does not depend on milliseconds being kept.
    const QDateTime when = QDateTime::fromString("2026-11-03T10:20:30", Qt::ISODate);
    ASSERT_TRUE(
        SuppressionList::add(Suppression{"gone@example.com", SuppressionReason::HardBounce, when,
                                         "550 5.1.1 no such user", "Club", "<abc@corvane>"}));
    // On an empty list value(0) gives a default entry instead of reading out of range, so a lost
    // entry shows as failed comparisons.
    const Suppression entry = SuppressionList::all().value(0);
    EXPECT_EQ(entry.reason, SuppressionReason::HardBounce);
    EXPECT_EQ(entry.date, when);
    EXPECT_EQ(entry.note, "550 5.1.1 no such user");
    EXPECT_EQ(entry.group, "Club");
    EXPECT_EQ(entry.messageId, "<abc@corvane>");
}

TEST(SuppressionList, ReasonWordsReadBack)
{
    for (SuppressionReason reason : {SuppressionReason::Unsubscribed, SuppressionReason::HardBounce,
                                     SuppressionReason::Complaint, SuppressionReason::Manual}) {
        // An unknown word gives an empty optional, which equals no reason, so both the word and
        // the caption must be recognised and lead back to the same reason.
        EXPECT_EQ(SuppressionList::reasonOf(SuppressionList::reasonWord(reason)), reason);
        EXPECT_EQ(SuppressionList::reasonOf(SuppressionList::reasonCaption(reason)), reason);
    }
    EXPECT_FALSE(SuppressionList::reasonOf("spam").has_value());
}

TEST(SuppressionList, ImportFindsAddressesAsTheTextImportDoes)
{
    const QString path = scratchPath("returns.txt");
    writeBytes(path, "Ann <ann@example.com>, bob@example.com\r\nno address here\n"
                     "\"Carl\" carl@example.org\nANN@example.com\nAnd last, hal@example.net.\n");
    EXPECT_EQ(SuppressionList::importFile(path), 4);
    EXPECT_EQ(addresses(), QStringList({"ann@example.com", "bob@example.com", "carl@example.org",
                                        "hal@example.net"}));
    EXPECT_THROW(SuppressionList::importFile(scratchPath("missing.txt")), Error);
}

TEST(SuppressionList, ExportReadsBackThroughImport)
{
    SuppressionList::add({"ann@example.com", "bob@example.com"}, SuppressionReason::Complaint);
    const QString path = scratchPath("out.txt");
    EXPECT_EQ(SuppressionList::exportFile(path), 2);
    // The check ends at the second tab and leaves the rest of the row open.
    EXPECT_TRUE(readBytes(path).startsWith("ann@example.com\tcomplaint\t"));
    // Both must go first: the import counts only new entries and would otherwise return 0.
    SuppressionList::remove({"ann@example.com", "bob@example.com"});
    EXPECT_EQ(SuppressionList::importFile(path), 2);
    EXPECT_EQ(addresses(), QStringList({"ann@example.com", "bob@example.com"}));
}

TEST(SuppressionList, ChangesAreAnnouncedOnlyWhenSomethingChanged)
{
    int announced = 0;
    // Declared after the counter and so destroyed before it, which ends the connection before the
    // reference held by the lambda dangles.
    QObject receiver;
    QObject::connect(&ChangeNotifier::instance(), &ChangeNotifier::suppressionsChanged, &receiver,
                     [&] { ++announced; });
    SuppressionList::add({"ann@example.com"}, SuppressionReason::Manual);
    SuppressionList::add({"ANN@example.com"}, SuppressionReason::Manual);
    SuppressionList::remove({"nobody@example.com"});
    SuppressionList::remove({"ann@example.com"});
    // The first add and the last remove count, 1 + 0 + 0 + 1. The total is read without running an
    // event loop, so the signal has to arrive during the call itself.
    EXPECT_EQ(announced, 2);
}

// Letter case is ignored in every script, on both engines, as Unicode's default case folding
// has it: a capital sharp s is a sharp s, a final sigma a sigma; the Turkish dotless i and
// dotted capital I keep keys of their own ("I" folds to "i").
class SuppressionOnEngines : public test::EngineTest
{
};
CORVANE_ON_BOTH_ENGINES(SuppressionOnEngines);

TEST_P(SuppressionOnEngines, AddressesCompareWithoutRegardToCaseInEveryScript)
{
    struct Case
    {
        const char* script;
        const char* suppressed;
        const char* member;
        bool same;
    };
    // The rows with false matter as much as the others: ß is not expanded to ss, and accents are
    // not dropped. The Deseret letters take two UTF-16 units each, so folding has to work on whole
    // code points.
    const Case cases[] = {
        {"Latin", "Ann@Example.com", "aNN@example.COM", true},
        {"German", "jörg@example.de", "JÖRG@example.de", true},
        {"German capital sharp s", "straße@example.de", "STRAẞE@example.de", true},
        {"German ss", "weiß@example.de", "WEISS@example.de", false},
        {"Greek final sigma", "σωκράτης@example.gr", "ΣΩΚΡΆΤΗΣ@example.gr", true},
        {"Greek accents kept", "σωκρατης@example.gr", "ΣΩΚΡΆΤΗΣ@example.gr", false},
        {"Cyrillic", "борис@example.ru", "БОРИС@Example.RU", true},
        {"Cyrillic yo", "Ёлка@example.ru", "ёЛКА@example.ru", true},
        {"Turkish dotless i", "ılgaz@example.tr", "ILGAZ@example.tr", false},
        {"Turkish dotted capital I", "İstanbul@example.tr", "istanbul@example.tr", false},
        {"Turkish dotless i, capital", "ılık@example.tr", "ıLıK@example.tr", true},
        {"Deseret", "\U00010428\U00010429@example.org", "\U00010400\U00010401@example.org", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const QString suppressed = QString::fromUtf8(c.suppressed);
        const QString member = QString::fromUtf8(c.member);
        ASSERT_TRUE(SuppressionList::add(
            Suppression{suppressed, SuppressionReason::Manual, {}, {}, {}, {}}));
        EXPECT_EQ(SuppressionList::contains(member), c.same);
        EXPECT_EQ(SuppressionList::foldedAddresses().contains(CaseFold::key(member)), c.same);
        // The SQL function gives the same key as the program, so a query over members finds
        // the suppressed address through the key's index.
        Statement query = Connections_DB::gConnection().prepare(
            "SELECT count(*) FROM Suppression WHERE EmailKey=FoldCase(?)");
        query.bindText(1, member);
        ASSERT_TRUE(query.step());
        EXPECT_EQ(query.integer(0), c.same ? 1 : 0);
        // The same address in another case is no second entry; it removes the first.
        EXPECT_EQ(
            SuppressionList::add(Suppression{member, SuppressionReason::Complaint, {}, {}, {}, {}}),
            !c.same);
        // One entry goes either way: the first one when the keys are equal, otherwise the member's
        // own, just added. The next check tells the two apart.
        EXPECT_EQ(SuppressionList::remove({member}), 1);
        EXPECT_EQ(SuppressionList::contains(suppressed), !c.same);
        SuppressionList::remove({suppressed});
        // Each case must leave the list empty, or the next one would start with entries that are
        // not its own.
        EXPECT_EQ(SuppressionList::count(), 0);
    }
}

// FoldCase in SQL and the program's key agree on every character that folds, so PostgreSQL's
// translation table is the program's folding, character for character.
TEST_P(SuppressionOnEngines, SqlFoldingIsTheProgramsForEveryCharacter)
{
    QString everyCapital;
    for (char32_t c = 0x41; c <= QChar::LastValidCodePoint; ++c) {
        // Surrogates are no characters by themselves and could not be encoded for the query.
        if (!QChar::isSurrogate(c) && QChar::toCaseFolded(c) != c)
            everyCapital += QString::fromUcs4(&c, 1);
    }
    // Guards against a loop that collected too little to prove anything. The size is in UTF-16
    // units, so a letter beyond U+FFFF counts twice.
    ASSERT_GT(everyCapital.size(), 1400);
    Statement query = Connections_DB::gConnection().prepare("SELECT FoldCase(?), FoldCase(?)");
    query.bindText(1, everyCapital);
    query.bindText(2, QStringLiteral("Plain ASCII @ Example.COM"));
    ASSERT_TRUE(query.step());
    EXPECT_EQ(query.text(0), CaseFold::key(everyCapital));
    EXPECT_EQ(query.text(1), "plain ascii @ example.com");
    // Without this the equality above would also pass if neither side folded at all.
    EXPECT_NE(CaseFold::key(everyCapital), everyCapital);
}
