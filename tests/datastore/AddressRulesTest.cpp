/*
 * Checks four address functions with tables of examples: a loose test, a strict test for imports,
 * a cleaner for single words and a search that walks along a line. The search reports its progress
 * through the start position, which it moves on with each call. A caller repeats the call with the
 * same variable until that position equals the length of the line.
 */
#include "datastore/AddressRules.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace corvane::Connections_DB;

TEST(IsValidEmail, Table)
{
    struct Case
    {
        QString text;
        bool valid;
    };
    // This test asks for little: an @, then a dot with something before and after it. Text in
    // front of the @ is not needed, and spaces or a whole "John <...>" entry pass.
    const Case cases[] = {
        {"x@y.z", true},       {"@y.z", true},
        {"x y@z.q", true},     {"x@y", false},
        {"x@y.", false},       {"x@.y", false},
        {"x@y,z", false},      {"x@\u00e9.z", false},
        {"x@y.\u00e9", false}, {"x@,.,", true},
        {"a@b@c.d", true},     {"", false},
        {"x@y.z ", true},      {"John <john@example.com>", true},
        {"x@yz", false},       {"x.y@z", false},
        {"x@Y.Z", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidEmail(c.text), c.valid) << c.text.toStdString();
}

TEST(IsImportableEmail, Table)
{
    struct Case
    {
        const char* text;
        bool importable;
    };
    // Stricter than IsValidEmail(): exactly one @ with text before it, and no spaces, quotes,
    // brackets, separators or control characters.
    const Case cases[] = {
        {"ann@example.com", true},
        {"Ann.Lee+news@mail.example.co.uk", true},
        {"z\u00f6e@example.com", true}, // a non-ASCII local part
        {"1@2.3", true},
        // A semicolon line read as one field is not an address.
        {"p0@example.com;Ann;Zo\xC3\xAB", false},
        {"a@b.co,Ann", false},
        {"a@b.co|Ann", false},
        {"a@b.co\tAnn", false},
        {"Ann <a@b.co>", false},
        {"a b@c.co", false},
        {"\"a\"@b.co", false},
        {"", false},
        {"Email", false},
        {"@b.co", false},
        {"a@", false},
        {"a@b", false},
        {"a@b.", false},
        {"a@.b", false},
        {"a@b@c.co", false},
        {"a@b.co\x01", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsImportableEmail(c.text), c.importable) << c.text;
    // The longest accepted address has 254 characters: 64 + 1 + 186 + 3. One more is refused.
    EXPECT_TRUE(IsImportableEmail(std::string(64, 'a') + "@" + std::string(186, 'b') + ".co"));
    EXPECT_FALSE(IsImportableEmail(std::string(64, 'a') + "@" + std::string(187, 'b') + ".co"));
}

TEST(CleanEmail, Table)
{
    struct Case
    {
        QString word, expected;
    };
    const Case cases[] = {
        {"<x@y.z>", "x@y.z"},  {"Johnny<x@y.z>", "x@y.z"}, {"x@y.z,", "x@y.z"},
        {",x@y.z", "x@y.z"},   {"x@y.z<abc", "x@y.z"},     {"plain", "plain"},
        {"<x@y.z>,", "x@y.z"},
    };
    for (const Case& c : cases) {
        // CleanEmail() changes its argument as well as returning the result, so it works on a copy
        // and both are checked.
        QString word = c.word;
        EXPECT_EQ(CleanEmail(word), c.expected) << c.word.toStdString();
        EXPECT_EQ(word, c.expected);
    }
}

namespace {

// Collects the addresses of a line by repeated calls. The guard ends the loop after 1000 calls in
// case start never lands exactly on the length of the line.
QStringList allAddresses(const QString& line, QList<long long>* starts = nullptr)
{
    QStringList found;
    long long start = 1;
    for (int guard = 0; guard < 1000 && line.size() != start; ++guard) {
        const QString address = ExtractNextEmail(line, start);
        if (starts)
            starts->append(start);
        if (!address.isEmpty())
            found << address;
    }
    return found;
}

} // namespace

TEST(ExtractNextEmail, ExampleLine)
{
    const QString line = "write to: x@y.z, or me@";
    long long start = 1;
    EXPECT_EQ(ExtractNextEmail(line, start), "x@y.z");
    EXPECT_EQ(start, 17);
    EXPECT_EQ(ExtractNextEmail(line, start), "");
    EXPECT_EQ(start, line.size());
}

TEST(ExtractNextEmail, Table)
{
    struct Case
    {
        QString line;
        QStringList expected;
    };
    const Case cases[] = {
        {"Ann <ann@x.org>, Bob <bob@y.org>", {"ann@x.org", "bob@y.org"}},
        {"@skip me@ real@x.org", {"real@x.org"}},
        {"x@y@ z", {"x@y@"}},
        {"no address here", {}},
        {"a@b.c,d@e.f", {"a@b.c"}},
        {"tab\tsep@x.org", {"tab\tsep@x.org"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(allAddresses(c.line), c.expected) << c.line.toStdString();
}

TEST(ExtractNextEmail, StartPositions)
{
    long long start = 0;
    EXPECT_EQ(ExtractNextEmail("", start), "");
    EXPECT_EQ(start, 0);

    start = 1;
    EXPECT_EQ(ExtractNextEmail("nothing", start), "");
    EXPECT_EQ(start, 7);

    // A start of 0 works like the beginning of the line. After an address at the very end, start
    // is one past the last character, 6 for a line of 5; with no address found it is the length
    // itself.
    start = 0;
    EXPECT_EQ(ExtractNextEmail("a@b.c", start), "a@b.c");
    EXPECT_EQ(start, 6);
}

TEST(ExtractNextEmail, LongWordsHaveNoLengthLimit)
{
    const QString word = QString(40000, 'a') + "@x.org";
    long long start = 1;
    EXPECT_EQ(ExtractNextEmail("to " + word + " end", start), word);
}
