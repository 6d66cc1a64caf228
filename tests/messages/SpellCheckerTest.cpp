// Spelling with Hunspell: the words of a message, unknown words and suggestions, HTML files,
// and the message when no dictionary is installed.
#include "messages/SpellChecker.h"
#include "core/Error.h"
#include "support/TestHome.h"

#include <QDir>
#include <QLocale>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// The tiny dictionary of the tests: the, world, hello, is, a, big, dear, bold.
const QString FixtureFolder = QStringLiteral(CORVANE_TEST_DATA_DIR "/spell");

// A Word is a start and a length, not a copy, so the text given here must be the very one the
// words were taken from.
QStringList wordsOf(const QString& text, const QList<SpellChecker::Word>& words)
{
    QStringList result;
    for (const SpellChecker::Word& word : words)
        result << text.mid(word.start, word.length);
    return result;
}

} // namespace

TEST(SpellChecker, WordsLeaveOutTokensAddressesAndNumbers)
{
    // Field tokens are left out in any letter case, but "<<Nick name>>" names no field and is read
    // as ordinary words. Anything holding a digit or an underscore is dropped whole, so "abc123"
    // does not leave "abc". An apostrophe inside a word, straight or curly, belongs to it.
    const struct
    {
        QString text;
        QStringList words;
    } cases[] = {
        {"Dear <<FirstName>>, it's <<data10>>!", {"Dear", "it's"}},
        {"mail bob@x.org or see https://x.org/a and www.x.org now",
         {"mail", "or", "see", "and", "now"}},
        {"abc123 x_y 42 Zoë naïve don’t", {"Zoë", "naïve", "don’t"}},
        {"<<Nick name>>", {"Nick", "name"}},
        {"", {}},
    };
    for (const auto& test : cases)
        EXPECT_EQ(wordsOf(test.text, SpellChecker::words(test.text)), test.words)
            << test.text.toStdString();
}

TEST(SpellChecker, FindsUnknownWordsWithSuggestions)
{
    // The dictionary folder comes from the environment, so this has to be set before open() looks
    // for it.
    qputenv("DICPATH", QFile::encodeName(FixtureFolder));
    const std::shared_ptr<SpellChecker> checker = SpellChecker::open();
    EXPECT_EQ(checker->language(), "en_US");
    const QString text = "Hello teh big wrld. The world is big, <<FirstName>>.";
    // Capitals at the start of a sentence are accepted although the dictionary has the words in
    // lower case, and the token is not reported.
    EXPECT_EQ(wordsOf(text, checker->unknownWords(text)), QStringList({"teh", "wrld"}));
    EXPECT_EQ(checker->suggestions("teh").value(0), "the");
    EXPECT_EQ(checker->suggestions("wrld").value(0), "world");
    // The second argument is an upper limit on the number of suggestions.
    EXPECT_LE(checker->suggestions("xq", 1).size(), 1);
    // Compares pointers: a second open() for the same language hands out the same shared object.
    EXPECT_EQ(SpellChecker::open(), checker); // loaded once
}

TEST(SpellChecker, ReadsHtmlAsItsReaderSeesIt)
{
    // The style block and the comment contain words that no reader sees, and the comment runs over
    // a line end. Entities must be decoded first, or the token would not be recognised and
    // "Jerry&#39;s" would fall apart.
    const QString html = "<html><head><style>p, li { white-space: pre-wrap; }</style></head>\n"
                         "<body><p>Dear &lt;&lt;FirstName&gt;&gt;,</p>\n"
                         "<p style=\"margin:0\">Tom &amp; Jerry&#39;s <b>wrld</b></p><!-- note\n"
                         "teh --></body></html>";
    const QString readable = SpellChecker::readableHtml(html);
    // Line ends are kept even inside what is removed, so a word's line in the readable text is its
    // line in the file.
    EXPECT_EQ(readable.count('\n'), html.count('\n'));
    EXPECT_EQ(wordsOf(readable, SpellChecker::words(readable)),
              QStringList({"Dear", "Tom", "Jerry's", "wrld"}));
    // Sections count from 0, so this is the third line. simplified() takes out the extra blanks
    // that may stand where tags were.
    EXPECT_EQ(readable.section('\n', 2, 2).simplified(), "Tom & Jerry's wrld");
}

TEST(SpellChecker, WithoutADictionarySaysWhatToInstall)
{
    // The scratch folder holds no dictionary, so the search comes back empty.
    qputenv("DICPATH", QFile::encodeName(TestHome::scratchFolder()));
    // Asking for the path reports the absence with an empty string; open() below throws for the
    // same state.
    EXPECT_EQ(SpellChecker::dictionaryPath(), "");
    try {
        SpellChecker::open();
        FAIL() << "opened without a dictionary";
    } catch (const Error& error) {
        EXPECT_EQ(error.number(), SpellError::NoDictionary);
        EXPECT_EQ(error.description(), SpellChecker::missingDictionaryMessage());
        EXPECT_TRUE(error.description().contains("hunspell-en-us"));
    }
}

TEST(SpellChecker, FollowsTheUsersLanguageWhenItsDictionaryIsInstalled)
{
    qputenv("DICPATH", QFile::encodeName(FixtureFolder));
    // A default-made QLocale takes the current default, so it has to be created before the default
    // is changed.
    const QLocale before;
    QLocale::setDefault(QLocale("de_DE"));
    const std::shared_ptr<SpellChecker> german = SpellChecker::open();
    EXPECT_EQ(german->language(), "de_DE");
    EXPECT_TRUE(german->isCorrect("Hallo"));
    EXPECT_FALSE(german->isCorrect("world"));
    // The dictionary in use follows the language at each open(): the German one loaded above must
    // not be handed out again here.
    QLocale::setDefault(QLocale("fr_FR")); // not installed: en_US
    EXPECT_EQ(SpellChecker::open()->language(), "en_US");
    // The default locale belongs to the whole process and would otherwise carry over into later
    // tests.
    QLocale::setDefault(before);
}
