#include "run/ui/frmReceivedPreview.h"

#include "run/ui/ReceivedPage.h"
#include "run/ui/RemoteContentFilter.h"
#include "shell/ui/WindowToolbox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace corvane {
namespace {

// How mail programs that darken a message show it: its colours turned around, pictures kept.
const QString DarkStyle =
    QStringLiteral("<style>html{background:#ffffff;filter:invert(1) hue-rotate(180deg)}"
                   "img,picture,video{filter:invert(1) hue-rotate(180deg)}</style>");

} // namespace

frmReceivedPreview::frmReceivedPreview(const ReceivedCopy& copy, const QString& caption,
                                       QWidget* parent)
    : QDialog(parent)
    , m_copy(copy)
{
    setObjectName(QStringLiteral("frmReceivedPreview"));
    setWindowTitle(QStringLiteral("Preview as received - ") + caption);
    lblMember = new QLabel(QStringLiteral("The copy for %1").arg(copy.member), this);
    lblMember->setObjectName(QStringLiteral("lblMember"));
    optDesktop = new QRadioButton(QStringLiteral("Desktop (640 px)"), this);
    optDesktop->setObjectName(QStringLiteral("optDesktop"));
    optDesktop->setChecked(true);
    optPhone = new QRadioButton(QStringLiteral("Phone (375 px)"), this);
    optPhone->setObjectName(QStringLiteral("optPhone"));
    chkDark = new QCheckBox(QStringLiteral("Dark mode"), this);
    chkDark->setObjectName(QStringLiteral("chkDark"));
    cmdRemote = new QPushButton(QStringLiteral("Load remote content"), this);
    cmdRemote->setObjectName(QStringLiteral("cmdRemote"));
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    // A profile of its own, kept in memory: nothing of a shown copy stays on the disk.
    auto* profile = new QWebEngineProfile(this);
    m_filter = new RemoteContentFilter(this);
    m_page = new ReceivedPage(profile, this);
    m_page->setUrlRequestInterceptor(m_filter);
    m_page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    // The copy is shown as a local page; what it may load from elsewhere is the filter's
    // to decide.
    m_page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    webHtml = new QWebEngineView(this);
    webHtml->setObjectName(QStringLiteral("webHtml"));
    webHtml->setPage(m_page);
    webHtml->setContextMenuPolicy(Qt::NoContextMenu);
    webHtml->setMinimumHeight(420);
    txtText = new QPlainTextEdit(this);
    txtText->setObjectName(QStringLiteral("txtText"));
    txtText->setReadOnly(true);
    txtText->setPlainText(copy.text.isEmpty() ? QStringLiteral("(This copy has no text part.)")
                                              : copy.text);

    auto* options = new QHBoxLayout;
    options->addWidget(optDesktop);
    options->addWidget(optPhone);
    options->addWidget(chkDark);
    options->addStretch(1);
    options->addWidget(cmdRemote);
    auto* htmlColumn = new QVBoxLayout;
    htmlColumn->addWidget(new QLabel(QStringLiteral("HTML part"), this));
    auto* frame = new QHBoxLayout;
    frame->addWidget(webHtml, 0, Qt::AlignHCenter);
    htmlColumn->addLayout(frame, 1);
    auto* textColumn = new QVBoxLayout;
    textColumn->addWidget(new QLabel(QStringLiteral("Text part"), this));
    textColumn->addWidget(txtText, 1);
    auto* parts = new QHBoxLayout;
    parts->addLayout(htmlColumn, 3);
    parts->addLayout(textColumn, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMember);
    layout->addLayout(options);
    layout->addLayout(parts, 1);
    layout->addLayout(WindowToolbox::buttonRow({cmdClose}));

    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
    connect(optDesktop, &QRadioButton::toggled, this, &frmReceivedPreview::fitWidth);
    connect(chkDark, &QCheckBox::toggled, this, &frmReceivedPreview::showCopy);
    connect(cmdRemote, &QPushButton::clicked, this, [this] {
        m_filter->setAllowed(true);
        cmdRemote->setEnabled(false);
        showCopy();
    });
    connect(m_page, &QWebEnginePage::loadFinished, this, &frmReceivedPreview::shown);
    if (copy.html.isEmpty()) {
        for (QWidget* control : {static_cast<QWidget*>(optDesktop), static_cast<QWidget*>(optPhone),
                                 static_cast<QWidget*>(chkDark), static_cast<QWidget*>(cmdRemote),
                                 static_cast<QWidget*>(webHtml)})
            control->setEnabled(false);
    }
    fitWidth();
    showCopy();
    resize(1100, 720);
}

frmReceivedPreview::~frmReceivedPreview()
{
    // The page goes before its profile.
    webHtml->setPage(nullptr);
    delete m_page;
}

QString frmReceivedPreview::shownHtml() const
{
    QString html = m_copy.html;
    for (const MessagePictures::Picture& picture : m_copy.pictures)
        html.replace(QStringLiteral("cid:") + QString::fromUtf8(picture.contentId),
                     QUrl::fromLocalFile(picture.path).toString());
    if (chkDark->isChecked()) {
        const qsizetype head = html.indexOf(QLatin1String("</head>"), 0, Qt::CaseInsensitive);
        html.insert(head < 0 ? 0 : head, DarkStyle);
    }
    return html;
}

void frmReceivedPreview::showCopy()
{
    if (m_copy.html.isEmpty())
        return;
    m_filter->resetCount();
    // A file address as the page's own, so that the copy's pictures from the disk show.
    m_page->setHtml(shownHtml(), QUrl(QStringLiteral("file:///")));
}

void frmReceivedPreview::fitWidth()
{
    webHtml->setFixedWidth(optDesktop->isChecked() ? DesktopWidth : PhoneWidth);
}

} // namespace corvane
