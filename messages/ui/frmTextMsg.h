#pragma once

#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

namespace corvane {

class RichTextControl;
class TextRuler;
class TextStatusBar;

/// The text message editor: one plain-text message in txMSG, merge field tokens, text and
/// RTF files inserted at the caret, ".txt" messages loaded and saved, templates, the merged
/// preview and the spell check. The main window keeps one such window; opening it again
/// shows the same window with its document. Changes not yet saved are asked about before New, Load
/// Text File or closing would drop them.
class frmTextMsg : public QWidget
{
    Q_OBJECT

public:
    explicit frmTextMsg(QWidget* parent = nullptr);
    ~frmTextMsg() override;

    QFrame* picMenu = nullptr;
    QLabel* lblField = nullptr;
    QLabel* lblPreview = nullptr;
    QComboBox* itcField = nullptr;
    QComboBox* itcPreview = nullptr;
    QPushButton* cmdNew = nullptr;
    QPushButton* cmdInsert = nullptr;
    QPushButton* cmdInsertTxt = nullptr;
    QPushButton* cmdLoad = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdSpell = nullptr;
    QPushButton* cmdPreviewList = nullptr;
    QPushButton* cmdSaveTemp = nullptr;
    TextRuler* TXRuler1 = nullptr;
    RichTextControl* txMSG = nullptr;
    TextStatusBar* statbar = nullptr;

    QSize sizeHint() const override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QFrame* buildMenuPanel();
    void fillCombos();
    void cmdNew_Click();
    void cmdLoad_Click();
    void cmdInsert_Click();
    bool saveMessage();
    void cmdSaveTemp_Click();
    void cmdInsertTxt_Click();
    void cmdSpell_Click();
    void cmdPreviewList_Click();

    QString m_insertName; // the file name Insert Text offers next
};

} // namespace corvane
