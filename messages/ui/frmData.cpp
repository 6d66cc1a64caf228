/*
 * Shows a message as one chosen member of a list would receive it, in a modal window. The
 * constructor first replaces the list's own column names in the message and keeps the result in
 * m_message as the template for later merges. Choosing a row in the address list, directly or
 * through the find box, merges that member's values into the template, and the result passes
 * through showMessage to applyZoom, which does the drawing. m_shown holds the unscaled content on
 * display, so a zoom change redraws it without another merge.
 */
#include "messages/ui/frmData.h"

#include "core/Error.h"
#include "lists/ColumnLabels.h"
#include "messages/MemberAddressModel.h"
#include "messages/MergeTokens.h"
#include "messages/ui/RichTextControl.h"
#include "shell/ui/Dialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace corvane {

// Blocks until the window closes. The message is copied out of the editor beforehand, so the
// preview works on a snapshot. An Error thrown while the window is being built, for instance by
// loading the list, ends in a warning over parent and no preview opens.
void frmData::showPreview(QWidget* parent, frmData::Mode mode, const QString& listName,
                          QTextEdit& editor)
{
    const QString message = mode == Html ? editor.toHtml() : editor.toPlainText();
    try {
        frmData window(parent, mode, listName, message);
        window.exec();
    } catch (const Error& error) {
        Dialogs::warning(parent, error.fullText());
    }
}

frmData::frmData(QWidget* parent, Mode mode, const QString& listName, const QString& message)
    : QDialog(parent)
    , m_mode(mode == Html ? PreviewMerge::Mode::Html : PreviewMerge::Mode::Text)
    // The list's names of its data columns stand for the columns (<<City>> for Data1).
    , m_message(MergeTokens::withColumnFields(message, ColumnLabels::of(listName), mode == Html))
{
    setObjectName(QStringLiteral("frmData"));
    setWindowTitle(QStringLiteral(" Preview"));
    setModal(true);
    // Has to run before the next two calls, because it creates the address model and the text
    // control they use.
    buildControls();
    m_addresses->load(listName);
    // Until a member is chosen, the template itself is displayed, with its merge fields unfilled.
    showMessage(m_message);
}

void frmData::buildControls()
{
    auto* banner = new QLabel(
        QStringLiteral("Select an email address that you would like to preview with the template."),
        this);
    banner->setObjectName(QStringLiteral("lblBanner"));
    QFont bannerFont = banner->font();
    bannerFont.setBold(true);
    banner->setFont(bannerFont);

    m_addresses = new MemberAddressModel(this);
    lstName = new QListView(this);
    lstName->setObjectName(QStringLiteral("lstName"));
    // Every row has the same height, so the view never asks a long list for all its rows.
    lstName->setUniformItemSizes(true);
    lstName->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstName->setModel(m_addresses);
    // Connected after setModel, since the view gets a new selection model with each model it is
    // given. An invalid current index, as when nothing is current, leaves the preview alone.
    connect(lstName->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    showMember(current.row());
            });

    // A long list is not scrolled through: typing part of an address picks its member.
    txtFind = new QLineEdit(this);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    txtFind->setPlaceholderText(QStringLiteral("Find an address"));
    txtFind->setClearButtonEnabled(true);
    connect(txtFind, &QLineEdit::textChanged, this, &frmData::findMember);

    itcZoom = new QComboBox(this);
    itcZoom->setObjectName(QStringLiteral("itcZoom"));
    itcZoom->addItems({QStringLiteral("100"), QStringLiteral("90"), QStringLiteral("80"),
                       QStringLiteral("75"), QStringLiteral("50")});
    connect(itcZoom, &QComboBox::currentTextChanged, this, [this] { applyZoom(); });

    txMSG = new RichTextControl(this);
    txMSG->setObjectName(QStringLiteral("txMSG"));
    txMSG->setReadOnly(true);
    // Taken before any zoom is applied; each zoom is computed from this font, so successive
    // choices don't multiply. With a 12 point font, 50 and then 75 gives 9 points, not 4.5.
    m_baseFont = txMSG->document()->defaultFont();

    cmdCancel = new QPushButton(QStringLiteral("Close"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(banner, 0, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Emails"), this), 1, 0);
    layout->addWidget(new QLabel(QStringLiteral("Preview"), this), 1, 1);
    auto* addresses = new QVBoxLayout;
    addresses->addWidget(txtFind);
    addresses->addWidget(lstName);
    layout->addLayout(addresses, 2, 0);
    layout->addWidget(txMSG, 2, 1, 3, 1);
    layout->addWidget(new QLabel(QStringLiteral(" Adjust Zoom"), this), 3, 0);
    layout->addWidget(itcZoom, 4, 0);
    layout->addWidget(cmdCancel, 5, 1, Qt::AlignRight);
    layout->setColumnStretch(1, 1);
    lstName->setFixedWidth(240);
    resize(780, 520);
    setFixedSize(size());
}

// Merges from m_message rather than m_shown, whose fields may already hold another member's
// values. If reading or merging throws Error, the earlier preview stays.
void frmData::showMember(int row)
{
    try {
        const QStringList stored = m_addresses->storedValues(row);
        const MemberFields member = PreviewMerge::values(stored, m_mode);
        showMessage(PreviewMerge::merge(m_message, member, m_mode));
    } catch (const Error& error) {
        Dialogs::warning(this, error.fullText());
    }
}

void frmData::findMember(const QString& text)
{
    try {
        const int row = m_addresses->rowOfFirstMatch(text.trimmed());
        QPalette palette = txtFind->palette();
        // A search that finds nothing shows in the box; the preview stays as it was.
        palette.setColor(QPalette::Text, row < 0 && !text.trimmed().isEmpty()
                                             ? QColor(0xC0, 0x1C, 0x28)
                                             : lstName->palette().color(QPalette::Text));
        txtFind->setPalette(palette);
        if (row < 0)
            return;
        const QModelIndex index = m_addresses->index(row);
        // Making the row current fires currentChanged, which calls showMember; no merge is needed
        // here. If the match is already the current row, the signal doesn't fire and the preview
        // isn't rebuilt.
        lstName->setCurrentIndex(index);
        lstName->scrollTo(index, QAbstractItemView::PositionAtCenter);
    } catch (const Error& error) {
        Dialogs::warning(this, error.fullText());
    }
}

void frmData::showMessage(const QString& content)
{
    m_shown = content;
    applyZoom();
}

// Reloads the unscaled font and content first, which discards the sizes set by the previous zoom,
// then scales from there.
void frmData::applyZoom()
{
    txMSG->document()->setDefaultFont(m_baseFont);
    if (m_mode == PreviewMerge::Mode::Html)
        txMSG->setHtml(m_shown);
    else
        txMSG->setPlainText(m_shown);
    // Text that isn't a number converts to 0 and is raised to 10; "75" gives a factor of 0.75.
    const double factor = qBound(10, itcZoom->currentText().toInt(), 500) / 100.0;
    if (qFuzzyCompare(factor, 1.0))
        return;
    // Every size in the document scales, those the message sets itself included.
    QTextDocument* document = txMSG->document();
    QFont base = m_baseFont;
    base.setPointSizeF(m_baseFont.pointSizeF() * factor);
    // Reaches text without a size of its own; fragments that carry an explicit point size ignore
    // the default font and are handled by the walk below.
    document->setDefaultFont(base);
    // Formats are changed after the walk: changing them splits and joins fragments.
    struct Sized
    {
        int start;
        int end;
        double size;
    };
    QList<Sized> sized;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.hasProperty(QTextFormat::FontPointSize))
                sized.append({fragment.position(), fragment.position() + fragment.length(),
                              format.fontPointSize() * factor});
        }
    }
    QTextCursor cursor(document);
    // The collected positions stay valid throughout, because merging a format changes no
    // characters. The merged format holds only a size, so bold, colour and the rest survive: a 16
    // point fragment at 75 becomes 12 points and is otherwise unchanged.
    for (const Sized& range : sized) {
        QTextCharFormat scaled;
        scaled.setFontPointSize(range.size);
        cursor.setPosition(range.start);
        cursor.setPosition(range.end, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(scaled);
    }
}

} // namespace corvane
