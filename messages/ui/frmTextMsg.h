#pragma once

#include "messages/ui/MessageEditorWindow.h"

namespace corvane {

/// The text message editor: one plain-text message in txMSG, merge field tokens, text and
/// RTF files inserted at the caret, ".txt" messages loaded and saved, templates, the merged
/// preview and the spell check. The main window keeps one such window; opening it again
/// shows the same window with its document. Changes not yet saved are asked about before New, Load
/// Text File or closing would drop them.
class frmTextMsg : public MessageEditorWindow
{
    Q_OBJECT

public:
    explicit frmTextMsg(QWidget* parent = nullptr);
    ~frmTextMsg() override;

    QPushButton* cmdInsertTxt = nullptr;

    QSize sizeHint() const override;

protected:
    bool saveMessage() override;

private:
    QFrame* buildMenuPanel();
    void loadMessage();
    void onInsertFieldClicked();
    void onInsertTextClicked();
    void onPreviewClicked();
    void typePlainAfterField();

    QString m_insertName; // the file name Insert Text offers next
};

} // namespace corvane
