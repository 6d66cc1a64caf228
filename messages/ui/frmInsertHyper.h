#pragma once

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;

namespace corvane {

class RichTextControl;

/// " Insert Hyperlink": the link text and its URL. Opened with the caret in a link it edits
/// that link; otherwise the selected text is offered as the link text (and as the URL too when
/// it is an address) and OK inserts a new link at the caret, after which every link of the
/// document is coloured blue and underlined. Enter in either box acts as OK; both boxes show
/// the focus highlight.
class frmInsertHyper : public QDialog
{
    Q_OBJECT

public:
    explicit frmInsertHyper(RichTextControl* tx, QWidget* parent = nullptr);

    RichTextControl* tx = nullptr;
    QLineEdit* txtlink = nullptr;
    QLineEdit* txtURL = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void onOkClicked();

    int m_editing = 0; // the link being edited (its place in the document), or 0
};

} // namespace corvane
