#pragma once

#include "messages/ui/MessageEditorWindow.h"

class QMenu;

namespace corvane {

class FormatBar;
class HtmlToolbar;

/// The HTML message editor: one HTML message in txMSG with tables, links, pictures and
/// colours; merge field tokens; the rendered document or its HTML source; ".html" messages
/// loaded and saved; templates; the merged preview and the spell check. The main window keeps
/// one such window; opening it again shows the same window with its document. Its edit commands are
/// also those of the main window's Edit menu. Changes not yet saved are asked about before
/// New, Open, Load HTML or closing would drop them.
class frmHtmlMsg : public MessageEditorWindow
{
    Q_OBJECT

public:
    explicit frmHtmlMsg(QWidget* parent = nullptr);
    ~frmHtmlMsg() override;

    /// The command of a toolbar button's face, by its key; a key without one does nothing.
    void buttonCommand(const QString& key);
    /// The command of a toolbar drop-down entry, by its key; a key without one does nothing.
    void entryCommand(const QString& key);
    /// Captions and enabled states of the toolbar's Edit entries (undo and redo kinds,
    /// CanCopy, CanPaste).
    void RefreshEditMenu();
    /// Enabled states of the Insert, Delete and Select entries at the caret.
    void RefreshTableMenus();
    /// The right-click menu of the document, refreshed: the main window's Edit menu items
    /// (the toolbar's Edit entries when there is no main window). The caller owns it.
    QMenu* editPopup();
    /// True while the HTML source is shown instead of the rendered document.
    bool showsSource() const;
    /// The message as the file holds it, whichever view is shown.
    QByteArray messageHtml() const;

    HtmlToolbar* Toolbar1 = nullptr;
    FormatBar* butbar = nullptr;
    QPushButton* cmdPreview = nullptr;
    QPushButton* cmdTemplates = nullptr; // "New from template…": its menu lists the starters

    QSize sizeHint() const override;

protected:
    bool saveMessage() override;

private:
    QFrame* buildMenuPanel();
    void connectControls();
    void onInsertFieldClicked();
    void onViewSourceClicked();
    void loadMessage();
    /// Replaces the document with a starter template (see StarterTemplates), after asking
    /// about unsaved work.
    void newFromTemplate(const QString& name);
    void onPreviewClicked();
    void insertHyperlink();
    void tableProperties();
    void dropDownOpened(const QString& key);
    void refreshCaretButtons();
};

} // namespace corvane
