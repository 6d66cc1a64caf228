#pragma once

#include <QDialog>
#include <QSet>
#include <QString>

#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;

namespace corvane {

class SpellChecker;

/// The spelling dialog of the message editors: walks the words of the editor's document that
/// the dictionary does not know, showing each in its sentence with suggestions, and changes or
/// ignores them as the user says. Changes keep the formatting of the word they replace; the
/// clipboard is never used.
class SpellCheckDialog : public QDialog
{
    Q_OBJECT

public:
    /// Checks the spelling of editor's document: "No spelling errors found." when there is
    /// nothing to correct; otherwise the dialog, then how many errors were fixed out of how
    /// many found. Without a dictionary says what to install and changes nothing.
    static void checkEditor(QTextEdit& editor, QWidget* parent);

    SpellCheckDialog(QTextEdit& editor, std::shared_ptr<SpellChecker> checker,
                     QWidget* parent = nullptr);
    ~SpellCheckDialog() override;

    QLabel* lblWord = nullptr;        // the unknown word
    QTextEdit* txtSentence = nullptr; // its sentence, the word marked
    QLineEdit* txtChangeTo = nullptr; // what Change writes
    QListWidget* lstSuggestions = nullptr;
    QPushButton* cmdChange = nullptr;
    QPushButton* cmdChangeAll = nullptr;
    QPushButton* cmdIgnore = nullptr;
    QPushButton* cmdIgnoreAll = nullptr;
    QPushButton* cmdClose = nullptr;

private:
    void buildControls();
    /// Moves to the next unknown word from m_next on; closes the dialog when there is none.
    void findNext();
    void change(bool everywhere);

    QTextEdit& m_editor;
    std::shared_ptr<SpellChecker> m_checker;
    QSet<QString> m_ignored; // Ignore All
    int m_next = 0;          // where the search for the next unknown word starts
    int m_start = -1;        // the current word
    int m_length = 0;
};

} // namespace corvane
