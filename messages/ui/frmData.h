#pragma once

#include "messages/PreviewMerge.h"

#include <QDialog>
#include <QFont>
#include <QString>

class QComboBox;
class QLineEdit;
class QListView;
class QPushButton;
class QTextEdit;

namespace corvane {

class MemberAddressModel;
class RichTextControl;

/// " Preview": the message open in an editor merged with the fields of the member the user
/// picks from the list chosen in that editor. Works on a copy of the editor's document, so
/// neither the editor nor the database changes. The address list reads the members from the
/// database as it is scrolled, so any list opens at once.
class frmData : public QDialog
{
    Q_OBJECT

public:
    enum Mode { Text, Html };

    /// Shows the preview of editor's document (its plain text in Text mode, its formatted
    /// document in Html mode) for the members of listName, modally, until Close.
    static void showPreview(QWidget* parent, frmData::Mode mode, const QString& listName,
                            QTextEdit& editor);

    /// The window over a copy of the message: plain text in Text mode, the document's HTML in
    /// Html mode. Shows it unmerged until a member is picked.
    frmData(QWidget* parent, Mode mode, const QString& listName, const QString& message);

    QLineEdit* txtFind = nullptr; // picks the first member whose address holds what is typed
    QListView* lstName = nullptr;
    QComboBox* itcZoom = nullptr;
    QPushButton* cmdCancel = nullptr;
    RichTextControl* txMSG = nullptr;

private:
    void buildControls();
    void showMember(int row);
    void findMember(const QString& text);
    void showMessage(const QString& content);
    void applyZoom();

    PreviewMerge::Mode m_mode;
    QString m_message; // the unmerged message: every pick merges afresh from it
    QString m_shown;   // what the preview shows, before zooming
    QFont m_baseFont;  // the preview's font at 100%
    MemberAddressModel* m_addresses = nullptr;
};

} // namespace corvane
