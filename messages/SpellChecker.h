#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class Hunspell;

namespace corvane {

/// Error number of a spell check that finds no dictionary installed.
namespace SpellError {
constexpr long long NoDictionary = 429;
}

/// Spelling of message text with Hunspell and the dictionaries installed on the system.
/// Dictionaries are looked for in the folders of $DICPATH (as the hunspell tool does) or else
/// /usr/share/hunspell; the one of the user's language is used when installed, else en_US.
class SpellChecker
{
public:
    /// A word of a text: where it starts and how many characters it has.
    struct Word
    {
        qsizetype start = 0;
        qsizetype length = 0;
    };

    /// A checker on the dictionary files (the ".aff" and ".dic" pair of one language).
    SpellChecker(const QString& affPath, const QString& dicPath);
    ~SpellChecker();
    SpellChecker(const SpellChecker&) = delete;
    SpellChecker& operator=(const SpellChecker&) = delete;

    /// The checker of the dictionary to use, loaded once per program run; throws Error
    /// NoDictionary with missingDictionaryMessage() when none is installed.
    static std::shared_ptr<SpellChecker> open();
    /// The ".dic" file open() uses, or "" when no dictionary is installed.
    static QString dictionaryPath();
    /// What the user reads when no dictionary is installed: what to install.
    static QString missingDictionaryMessage();

    /// The dictionary's name ("en_US").
    QString language() const { return m_language; }
    /// True when the dictionary knows the word (as it stands in a sentence: a capital first
    /// letter is fine).
    bool isCorrect(const QString& word) const;
    /// The dictionary's suggestions for a word, best first; at most max of them (all for -1).
    QStringList suggestions(const QString& word, int max = -1) const;

    /// The words of a plain text: runs of letters with inner apostrophes. Merge tokens
    /// ("<<FirstName>>"), e-mail and web addresses and runs holding digits are not words.
    static QList<Word> words(const QString& text);
    /// The words of text the dictionary does not know, in order.
    QList<Word> unknownWords(const QString& text) const;

    /// The text of an HTML message file as a reader sees it, for checking: markup, the head
    /// and scripts blanked out, merge tokens written with entities left out, other entities
    /// read; every line break kept, so line numbers stay those of the file.
    static QString readableHtml(const QString& html);

private:
    std::string encode(const QString& word) const;
    QString decode(const std::string& word) const;

    std::unique_ptr<Hunspell> m_hunspell;
    QString m_language;
    bool m_latin1 = false; // the dictionary is in ISO 8859-1 rather than UTF-8
};

} // namespace corvane
