#pragma once

#include <QDialog>
#include <QTextDocument>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace corvane {

class RichTextControl;

/// The Find and Replace dialog of the HTML editor: find next (wrapping once round the end),
/// replace the found text, replace all, with match case and whole words. Not modal, so the
/// user can edit between searches; one dialog per editor, shown again for the next search.
class FindReplaceDialog : public QDialog
{
    Q_OBJECT

public:
    enum Kind { Find = 1, Replace = 2 };

    /// Shows the editor's dialog in the kind asked for (creating it when needed), the
    /// selected text offered as what to find.
    static FindReplaceDialog* show(RichTextControl& editor, Kind kind);

    FindReplaceDialog(RichTextControl& editor, QWidget* parent);

    void setKind(Kind kind);
    Kind kind() const { return m_kind; }

    /// Selects the next occurrence after the selection; false (and says so) when there is
    /// none in the whole document.
    bool findNext();
    /// Replaces the selection when it is an occurrence, then finds the next one.
    void replace();
    /// Replaces every occurrence in the document as one undo step; returns how many.
    int replaceAll();

    QLineEdit* txtFind = nullptr;
    QLineEdit* txtReplace = nullptr;
    QLabel* lblReplace = nullptr;
    QCheckBox* chkMatchCase = nullptr;
    QCheckBox* chkWholeWord = nullptr;
    QPushButton* cmdFindNext = nullptr;
    QPushButton* cmdReplace = nullptr;
    QPushButton* cmdReplaceAll = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    QTextDocument::FindFlags flags() const;
    bool selectionMatches() const;
    void notFound();

    RichTextControl& m_editor;
    Kind m_kind = Find;
};

} // namespace corvane
