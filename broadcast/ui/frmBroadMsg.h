#pragma once

#include "broadcast/EntryService.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace corvane {

class RichTextControl;

/// The message header window: shows the message file read-only and takes its header (sender
/// name, To, Subject, up to three attachments). Adding, it stores a new message row for the
/// entry (group, list, message file, its path and the chosen account); viewing, it updates the
/// row of the entry.
class frmBroadMsg : public QDialog
{
    Q_OBJECT
public:
    /// Why the window opens.
    enum class Mode {
        AddMessage, ///< the last step of adding a message to a list row
        View,       ///< "View this message" of the broadcast manager
    };

    /// entry is the message row being added or viewed; its filename is the message file's path.
    frmBroadMsg(Mode mode, const BroadcastEntry& entry, QWidget* parent = nullptr);

    bool viewMode() const { return m_viewMode; }
    /// Shows the message file in the viewer, chosen by the ending of its name.
    void LoadMessageFile(const QString& path);

    QLineEdit* txtFrom = nullptr;
    QLineEdit* txtTO = nullptr;
    QLineEdit* txtSubject = nullptr;
    QPlainTextEdit* txtAttach = nullptr;
    QPushButton* cmdAttach = nullptr;
    QLineEdit* txtFileName = nullptr;
    QComboBox* itcField = nullptr;
    QPushButton* cmdInsert = nullptr;
    QPushButton* cmdInsert2 = nullptr;
    RichTextControl* txMSG = nullptr;
    QPushButton* cmdCancel = nullptr;
    QLabel* lblNote = nullptr;
    QPushButton* cmdOK = nullptr;

public slots:
    void done(int result) override;

private:
    QWidget* buildHeader();
    void loadEntry();
    void attach();
    void insertField(QLineEdit* box);
    QString attachmentText() const;
    // The subject as stored: without the blank a field inserted last leaves at its end.
    QString subject() const;
    void ok();
    /// Keeps only the name in the sender's box when an address was typed with it; false (with
    /// a warning) when the box holds only an address or one other than the account's.
    bool takeSenderName();

    BroadcastEntry m_entry;
    bool m_viewMode = false;
    int m_attached = 0; // files added since the window opened
};

} // namespace corvane
