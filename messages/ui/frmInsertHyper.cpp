#include "messages/ui/frmInsertHyper.h"

#include "messages/ui/LinkFields.h"
#include "messages/ui/RichTextControl.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowToolbox.h"
#include "shell/ui/listMgr_UI.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace corvane {
namespace {

const QString Incomplete = QStringLiteral("Incomplete Fields");

// A web or mail address as a user selects one in a text: "https://…", "www.…", "mailto:…" or
// a bare "name@domain".
bool looksLikeAddress(const QString& text)
{
    static const QRegularExpression address(
        QStringLiteral(
            R"(^(?:[a-z][a-z0-9+.-]*://\S+|www\.\S+|mailto:\S+|[^\s@]+@[^\s@]+\.[^\s@]+)$)"),
        QRegularExpression::CaseInsensitiveOption);
    return address.match(text).hasMatch();
}

} // namespace

frmInsertHyper::frmInsertHyper(RichTextControl* control, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , tx(control)
{
    setObjectName(QStringLiteral("frmInsertHyper"));
    setWindowTitle(QStringLiteral(" Insert Hyperlink"));
    txtlink = WindowToolbox::lineEdit(QStringLiteral("txtlink"), this);
    txtURL = WindowToolbox::lineEdit(QStringLiteral("txtURL"), this);
    cmdOK = WindowToolbox::button(QStringLiteral("cmdOK"), QStringLiteral("OK"), this);
    cmdOK->setDefault(true); // Enter in the address inserts the link
    cmdCancel = WindowToolbox::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);
    txtlink->setMinimumWidth(WindowToolbox::px(4500));
    auto* grid = new QGridLayout(this);
    grid->addWidget(WindowToolbox::label(QStringLiteral("Link Text"), this), 0, 0);
    grid->addWidget(txtlink, 0, 1);
    grid->addWidget(WindowToolbox::label(QStringLiteral("URL"), this), 1, 0);
    grid->addWidget(txtURL, 1, 1);
    auto* buttons = WindowToolbox::buttonRow({cmdOK, cmdCancel});
    grid->addLayout(buttons, 2, 0, 1, 2);
    listMgr_UI::attachFocusHighlight(this);

    if (tx) {
        if (const auto field = LinkFields::FieldAtCaret(*tx)) {
            m_editing = field->id;
            txtlink->setText(field->text);
            txtURL->setText(field->target);
        } else {
            // The selected words become the link's text; a selected address is its target too.
            const QString selected = tx->SelectionText().trimmed();
            txtlink->setText(selected);
            if (looksLikeAddress(selected))
                txtURL->setText(selected);
            if (!selected.isEmpty() && txtURL->text().isEmpty())
                txtURL->setFocus();
        }
    }
    connect(cmdOK, &QPushButton::clicked, this, &frmInsertHyper::onOkClicked);
    connect(txtlink, &QLineEdit::returnPressed, this, &frmInsertHyper::onOkClicked);
    connect(txtURL, &QLineEdit::returnPressed, this, &frmInsertHyper::onOkClicked);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmInsertHyper::onOkClicked()
{
    if (txtlink->text().isEmpty()) {
        Dialogs::warning(this,
                         QStringLiteral("Hyperlink contains no text. Please enter the text to be "
                                        "shown as a\r\nhyperlink in the Linked Text field."),
                         Incomplete);
        return;
    }
    if (txtURL->text().isEmpty()) {
        Dialogs::warning(
            this,
            QStringLiteral("No target specified. Please enter a target URL in the URL field."),
            Incomplete);
        return;
    }
    if (tx) {
        const QList<LinkFields::Field> fields = LinkFields::fields(*tx->document());
        // The number counts from 1 and the list from 0, so link 3 of 5 is fields[2]. With 0, or a
        // number past the end of the list just read, the entry goes in as a new link instead.
        if (m_editing > 0 && m_editing <= fields.size()) {
            LinkFields::EditField(*tx, fields[m_editing - 1], txtlink->text(), txtURL->text());
        } else {
            LinkFields::InsertField(*tx, txtlink->text(), txtURL->text());
            LinkFields::ColourLinkFields(*tx, true);
        }
    }
    accept();
}

} // namespace corvane
