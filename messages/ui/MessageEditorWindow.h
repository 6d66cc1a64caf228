#pragma once

#include <QWidget>

class QBoxLayout;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

namespace corvane {

class RichTextControl;
class TextRuler;
class TextStatusBar;

/// What the two message editors (frmTextMsg, frmHtmlMsg) share: the menu panel's field and
/// preview-list combos and its common buttons, the ruler, the document (txMSG) and its status
/// bar; New, Save Message, Save Template and Spell Check; the checks before Insert Field and
/// Preview; and the question before unsaved changes would be dropped (New, loading a file,
/// closing). Each editor builds its own panel and says how its message is saved.
class MessageEditorWindow : public QWidget
{
    Q_OBJECT

public:
    ~MessageEditorWindow() override;

    QFrame* picMenu = nullptr;
    QLabel* lblField = nullptr;
    QLabel* lblPreview = nullptr;
    QComboBox* itcField = nullptr;
    QComboBox* itcPreview = nullptr;
    QPushButton* cmdNew = nullptr;
    QPushButton* cmdInsert = nullptr;
    QPushButton* cmdLoad = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdSpell = nullptr;
    QPushButton* cmdPreviewList = nullptr;
    QPushButton* cmdSaveTemp = nullptr;
    QPushButton* cmdPreviewReceived = nullptr;
    TextRuler* TXRuler1 = nullptr;
    RichTextControl* txMSG = nullptr;
    TextStatusBar* statbar = nullptr;

protected:
    /// An editor window with that objectName and caption; its bars and panel go into column(),
    /// top to bottom, before addDocument.
    MessageEditorWindow(const QString& name, const QString& caption, QWidget* parent);

    /// Saves the message to a file the user chooses; true when it was saved.
    virtual bool saveMessage() = 0;

    /// The window's one column, without margins or spacing.
    QBoxLayout* column() const { return m_column; }
    /// Adds the ruler, the document and its status bar (in that order) to the column, the
    /// ruler and the status bar following the document.
    void addDocument();
    /// Once the panel exists: New, Save Message, Save Template and Spell Check do their work,
    /// Save Template is hidden, and the combos are filled (a database that cannot be opened is
    /// said, and leaves them empty).
    void connectShared();
    /// Asks about unsaved changes (see MessageEditing::confirmDiscard); true when the work may
    /// go on.
    bool confirmDiscard();
    /// True when a field is chosen; else says "No field selected!".
    bool fieldChosen();
    /// The merge field chosen in itcField: its column name, whatever name the list chosen in
    /// itcPreview gives it.
    QString chosenField() const;
    /// True when a list to preview with is chosen; else says so, under title.
    bool previewListChosen(const QString& title);
    /// "Preview as received": the message as it stands, merged with the preview list's first
    /// member, in the delivery's preview window (through the main window's routes).
    void previewAsReceived(const QString& message, bool isHtml);
    /// New: an empty document, once unsaved changes are dealt with.
    void newMessage();

    void closeEvent(QCloseEvent* event) override;

private:
    void fillCombos();
    // Shows the names the list chosen in itcPreview gives its data columns beside theirs.
    void nameFields();

    QBoxLayout* m_column = nullptr;
    QStringList m_columnNames; // the preview list's names of Data1 … Data10
};

} // namespace corvane
