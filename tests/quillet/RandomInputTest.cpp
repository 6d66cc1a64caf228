// Decoders meet seeded random input: they must never fail or read out of bounds (the address
// sanitizer watches the test build).

#include "quillet/Error.h"
#include "quillet/Formatting.h"
#include "quillet/General.h"
#include "quillet/Pairs.h"
#include "quillet/Text.h"

#include <gtest/gtest.h>

#include <random>

namespace G = quillet::General;

namespace {

constexpr int kCases = 3000;

// Random texts biased towards the characters the decoders care about.
class RandomText
{
public:
    // A fixed seed makes a failing input come back on the next run. The standard leaves the exact
    // output of its distributions open, so another library may give other texts.
    explicit RandomText(std::uint32_t seed)
        : m_random(seed)
    {
    }

    // maxLength counts pieces, not bytes: the longest piece has three bytes, so the default 64 can
    // give 192.
    std::string next(std::size_t maxLength = 64)
    {
        static const std::string interesting[] = {
            "[",    "]",    "[[",   "]]",   "~",        "~~", "\r",       "\n",
            "\r\n", ",",    "\"",   "a",    "b",        " ",  "\xC3\xA9", "\xE2\x82\xAC",
            "\xFF", "\xC3", "\x80", "\x01", "\x7E\xFE", "0",  "Z",        "-",
        };
        std::uniform_int_distribution<std::size_t> length(0, maxLength);
        // Both bounds are inclusive, hence the -1 to stay inside the array.
        std::uniform_int_distribution<std::size_t> pick(0, std::size(interesting) - 1);
        // Drawn as int because the standard does not allow character types in
        // uniform_int_distribution.
        std::uniform_int_distribution<int> byte(0, 255);
        std::uniform_int_distribution<int> coin(0, 3);
        std::string out;
        for (std::size_t n = length(m_random); n > 0; --n) {
            // One draw in four adds a raw byte, NUL and broken UTF-8 included; the rest pick a
            // listed piece.
            if (coin(m_random) == 0)
                out.push_back(static_cast<char>(byte(m_random)));
            else
                out += interesting[pick(m_random)];
        }
        return out;
    }

    std::int64_t number(std::int64_t low, std::int64_t high)
    {
        return std::uniform_int_distribution<std::int64_t>(low, high)(m_random);
    }

private:
    std::mt19937 m_random;
};

} // namespace

TEST(RandomInput, PairDecodeNeverFails)
{
    RandomText random(1);
    for (int i = 0; i < kCases; ++i) {
        const std::string text = random.next(80);
        std::vector<std::string> keys, values;
        G::PairDecode(text, keys, values);
        ASSERT_EQ(keys.size(), values.size()) << text;
        quillet::Pairs pairs;
        try {
            pairs.SetSQLChunks(text);
        } catch (const quillet::Error& e) {
            EXPECT_EQ(e.number(), quillet::Error::DuplicateKey); // the only error it may raise
        }
    }
}

TEST(RandomInput, RLEDecodeNeverFailsAndStaysBounded)
{
    RandomText random(2);
    for (int i = 0; i < kCases; ++i) {
        const std::string text = random.next();
        const std::string decoded = G::RLEDecode(text);
        // A count byte repeats a character of at most four bytes up to 255 times, so 10 input
        // bytes may give no more than 10204.
        EXPECT_LE(decoded.size(), text.size() * 255 * 4 + 4);
        EXPECT_EQ(G::RLEDecode(G::RLEEncode(text)), text);
    }
}

TEST(RandomInput, KeyDecodeNeverFailsUnexpectedly)
{
    RandomText random(3);
    quillet::Formatting f;
    for (int i = 0; i < kCases; ++i) {
        const std::string encoded = random.next(30);
        const std::string templ = random.next(20);
        try {
            const std::vector<std::string> slots = f.KeyDecode(encoded, templ);
            // Templates can name 36 slots, 0 to 9 and A to Z, so a longer list would mean a bad
            // slot number.
            EXPECT_LE(slots.size(), 36u);
        } catch (const quillet::Error& e) {
            EXPECT_EQ(e.number(), quillet::Error::InvalidArgument);
        }
        // Stands outside the try block: encoding has no input it may refuse, so an error here
        // fails the test.
        f.KeyEncode({encoded, templ}, templ);
    }
}

TEST(RandomInput, ParseStrNeverFails)
{
    RandomText random(4);
    for (int i = 0; i < kCases; ++i) {
        const std::string line = random.next();
        // Delimiter and encap may be empty, equal or longer than one character, and the token
        // numbers include zero and negative ones.
        const std::string delimiter = random.next(2);
        const std::string encap = random.next(2);
        const std::int64_t token = random.number(-2, 12);
        const std::string field = G::ParseStr(line, token, delimiter, encap);
        EXPECT_LE(field.size(), line.size());
    }
}

// Most results are dropped: the calls are made to see that none of them throws or reads out of
// bounds.
TEST(RandomInput, TextAndSearchRoutinesNeverFail)
{
    RandomText random(5);
    for (int i = 0; i < kCases / 3; ++i) {
        const std::string text = random.next();
        const std::string other = random.next(3);
        quillet::Text t;
        t.SetData(text);
        t.Lines();
        t.ToSQLChunks(static_cast<std::size_t>(random.number(1, 9)), other);
        G::GetPos(text, other, random.number(-1, 70), random.number(0, 1) == 1);
        G::StripChar(text, other);
        G::CountOccurence(text, other);
        G::SearchWord(text, other, random.number(-1, 5));
        // Widths start at 1 here and at 0 for AlignData, because WordWrap refuses 0 and AlignData
        // refuses negative widths with an error.
        G::WordWrap(text, random.number(1, 10));
        G::AlignData(text, random.number(0, 20), static_cast<int>(random.number(0, 2)));
        G::S2BA(text);
        // Process must undo itself when run twice with the same second argument.
        EXPECT_EQ(G::Process(G::Process(text, other), other), text);
    }
}
