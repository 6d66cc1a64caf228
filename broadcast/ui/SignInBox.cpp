/*
 * Lets the user choose between a password and signing in at an OAuth issuer, for one account and
 * purpose, and keeps that choice in OAuthGrantStore. The data behind the chosen combo item steers
 * the rest: showChoice enables the matching boxes, and chosen() builds a grant from them for
 * problem(), store() and signIn(). load() goes the other way, from the stored grant to the
 * controls. The browser sign-in reports back by signals, after which showSignedIn reads the
 * outcome from the store.
 */
#include "broadcast/ui/SignInBox.h"

#include "broadcast/AccountService.h"
#include "core/Error.h"
#include "core/PasswordVault.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowToolbox.h"
#include "signin/BrowserSignIn.h"
#include "signin/OAuthGrantStore.h"
#include "signin/OAuthIssuer.h"
#include "signin/SignInTokens.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace corvane {
namespace {

// Marks the combo item for a typed issuer. It is not stored as a provider: chosen() puts the
// address from txtIssuer in its place.
const QString Other = QStringLiteral("issuer");

QLineEdit* textBox(const QString& name, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    return box;
}

} // namespace

// The account and login names come as functions, asked when they are needed, so the box sees what
// they give by then.
SignInBox::SignInBox(SignInPurpose purpose, std::function<QString()> accountName,
                     std::function<QString()> loginName, QWidget* parent)
    : QGroupBox(QStringLiteral("Sign-in"), parent)
    , m_purpose(purpose)
    , m_accountName(std::move(accountName))
    , m_loginName(std::move(loginName))
{
    setObjectName(QStringLiteral("signInBox"));
    auto* grid = new QGridLayout(this);
    cboSignIn = new QComboBox(this);
    cboSignIn->setObjectName(QStringLiteral("cboSignIn"));
    cboSignIn->addItem(QStringLiteral("Password"), QString());
    cboSignIn->addItem(QStringLiteral("Microsoft 365 / Outlook.com"), OAuthIssuer::microsoft());
    cboSignIn->addItem(QStringLiteral("Google"), OAuthIssuer::google());
    cboSignIn->addItem(QStringLiteral("Other issuer"), Other);
    grid->addWidget(new QLabel(QStringLiteral("Log in with:"), this), 0, 0);
    grid->addWidget(cboSignIn, 0, 1, 1, 2);
    txtIssuer = textBox(QStringLiteral("txtIssuer"), this);
    txtIssuer->setPlaceholderText(QStringLiteral("https://issuer.example"));
    grid->addWidget(new QLabel(QStringLiteral("Issuer:"), this), 1, 0);
    grid->addWidget(txtIssuer, 1, 1, 1, 2);
    txtTenant = textBox(QStringLiteral("txtTenant"), this);
    txtTenant->setPlaceholderText(QStringLiteral("common"));
    grid->addWidget(new QLabel(QStringLiteral("Microsoft tenant:"), this), 2, 0);
    grid->addWidget(txtTenant, 2, 1, 1, 2);
    txtClientId = textBox(QStringLiteral("txtClientId"), this);
    grid->addWidget(new QLabel(QStringLiteral("Client ID:"), this), 3, 0);
    grid->addWidget(txtClientId, 3, 1, 1, 2);
    cmdSignIn =
        WindowToolbox::button(QStringLiteral("cmdSignIn"), QStringLiteral("Sign in…"), this);
    lblSignedIn = new QLabel(this);
    lblSignedIn->setObjectName(QStringLiteral("lblSignedIn"));
    cmdSignOut =
        WindowToolbox::button(QStringLiteral("cmdSignOut"), QStringLiteral("Sign out"), this);
    txtClientSecret = textBox(QStringLiteral("txtClientSecret"), this);
    txtClientSecret->setEchoMode(QLineEdit::Password);
    txtClientSecret->setContextMenuPolicy(Qt::NoContextMenu);
    txtClientSecret->setPlaceholderText(QStringLiteral("only where the provider issued one"));
    grid->addWidget(new QLabel(QStringLiteral("Key (client secret):"), this), 4, 0);
    grid->addWidget(txtClientSecret, 4, 1, 1, 2);
    grid->addWidget(cmdSignIn, 5, 0);
    grid->addWidget(lblSignedIn, 5, 1);
    grid->addWidget(cmdSignOut, 5, 2);
    grid->setColumnStretch(1, 1);

    // Connected after the items are added: the first addItem already changes the index from -1 to
    // 0, when the boxes this handler uses don't exist yet. The showChoice call at the end sets the
    // first state instead.
    connect(cboSignIn, &QComboBox::currentIndexChanged, this, [this] {
        const QString provider = cboSignIn->currentData().toString();
        // A change of the choice replaces the client ID, a typed one too, with the new provider's
        // default; load() has to allow for this.
        txtClientId->setText(OAuthIssuer::defaultClientId(provider));
        showChoice();
        emit choiceChanged(usesSignIn());
    });
    connect(cmdSignIn, &QPushButton::clicked, this, &SignInBox::signIn);
    connect(cmdSignOut, &QPushButton::clicked, this, &SignInBox::signOut);
    showChoice();
}

// Defined here because destroying m_signIn needs the full BrowserSignIn type, which this file
// includes.
SignInBox::~SignInBox() = default;

bool SignInBox::usesSignIn() const
{
    return !cboSignIn->currentData().toString().isEmpty();
}

OAuthIssuer::MailServer SignInBox::presetServer() const
{
    return OAuthIssuer::mailServer(cboSignIn->currentData().toString(), m_purpose);
}

// Boxes that don't apply are disabled but keep their text. For an issuer the signed-in label is
// left alone, as showSignedIn sets it from the store.
void SignInBox::showChoice()
{
    const QString provider = cboSignIn->currentData().toString();
    const bool signsIn = !provider.isEmpty();
    txtIssuer->setEnabled(provider == Other);
    txtTenant->setEnabled(provider == OAuthIssuer::microsoft());
    txtClientId->setEnabled(signsIn);
    txtClientSecret->setEnabled(signsIn);
    cmdSignIn->setEnabled(signsIn);
    const QString name = OAuthIssuer::displayName(provider);
    cmdSignIn->setText(name.isEmpty() ? QStringLiteral("Sign in…")
                                      : QStringLiteral("Sign in with %1…").arg(name));
    if (!signsIn) {
        lblSignedIn->clear();
        cmdSignOut->setEnabled(false);
    }
}

// Builds a grant of settings only, from the controls as they are and without checking them;
// nullopt means password.
std::optional<OAuthGrant> SignInBox::chosen(const QString& account) const
{
    const QString picked = cboSignIn->currentData().toString();
    if (picked.isEmpty())
        return std::nullopt;
    OAuthGrant grant;
    grant.account = account;
    grant.purpose = m_purpose;
    grant.provider = OAuthIssuer::normalized(picked == Other ? txtIssuer->text() : picked);
    // txtTenant may still hold text from an earlier choice, so the tenant is taken for Microsoft
    // only.
    grant.tenant =
        grant.provider == OAuthIssuer::microsoft() ? txtTenant->text().trimmed() : QString();
    grant.clientId = txtClientId->text().trimmed();
    // The grant carries the secret in the vault's protected form; load() undoes it for the box.
    grant.storedClientSecret = PasswordVault::protect(txtClientSecret->text());
    return grant;
}

// Reports the first problem only, in the order issuer, tenant, client ID. The client secret may
// stay empty, and a password needs nothing here.
QString SignInBox::problem() const
{
    const std::optional<OAuthGrant> grant = chosen(m_accountName());
    if (!grant)
        return QString();
    if (grant->provider.isEmpty())
        return QStringLiteral("Enter the address of the issuer (https://..., or http:// on this "
                              "computer).");
    if (const QString tenant = OAuthIssuer::tenantProblem(grant->tenant); !tenant.isEmpty())
        return tenant;
    if (grant->clientId.isEmpty())
        return QStringLiteral("Enter the client ID of the application registered with the "
                              "issuer (the help says how to register one).");
    return QString();
}

void SignInBox::load(const QString& account)
{
    const std::optional<OAuthGrant> grant = OAuthGrantStore::find(account, m_purpose);
    if (!grant) {
        cboSignIn->setCurrentIndex(0);
        return;
    }
    const bool preset = OAuthIssuer::isPreset(grant->provider);
    // Must come before the texts: a changed index runs the handler that overwrites txtClientId. If
    // the index stays the same no signal comes, hence the showChoice call below.
    cboSignIn->setCurrentIndex(cboSignIn->findData(preset ? grant->provider : Other));
    txtIssuer->setText(preset ? QString() : grant->provider);
    txtTenant->setText(grant->tenant);
    txtClientId->setText(grant->clientId);
    txtClientSecret->setText(PasswordVault::unprotect(grant->storedClientSecret));
    showChoice();
    showSignedIn(account);
}

// Reads the store afresh, so the label tells what is stored after a sign-in, a failure or a
// sign-out alike.
void SignInBox::showSignedIn(const QString& account)
{
    const std::optional<OAuthGrant> grant = OAuthGrantStore::find(account, m_purpose);
    const bool signedIn = grant && grant->isSignedIn();
    lblSignedIn->setText(signedIn ? QStringLiteral("Signed in as %1").arg(grant->subject)
                                  : QStringLiteral("Not signed in"));
    cmdSignOut->setEnabled(signedIn);
}

// With the password chosen, the grant stored for this purpose is removed, so that load() finds
// none and shows the password again.
void SignInBox::store(const QString& account) const
{
    if (const std::optional<OAuthGrant> grant = chosen(account))
        OAuthGrantStore::saveSettings(*grant);
    else
        OAuthGrantStore::remove(account, m_purpose);
}

// signIn() stores a grant before the account need exist. This removes it when the account was not
// saved after all; an existing account keeps its grant.
void SignInBox::forgetUnsaved(const QString& account) const
{
    if (!account.isEmpty() && !AccountService::exists(account))
        OAuthGrantStore::remove(account, m_purpose);
}

void SignInBox::signIn()
{
    // Taken once, so that the outcome is shown for the account the sign-in began with, even if the
    // name changes while the browser is open.
    const QString account = m_accountName();
    if (const QString wrong = problem(); !wrong.isEmpty()) {
        Dialogs::warning(this, wrong, AccountService::title());
        return;
    }
    // The sign-in is kept under the account's name; the account itself comes with "OK".
    OAuthGrantStore::saveSettings(*chosen(account));
    m_signIn = std::make_unique<BrowserSignIn>();
    connect(m_signIn.get(), &BrowserSignIn::openBrowser, this,
            [](const QUrl& url) { QDesktopServices::openUrl(url); });
    connect(m_signIn.get(), &BrowserSignIn::succeeded, this, [this, account](const QString&) {
        cmdSignIn->setEnabled(true);
        showSignedIn(account);
    });
    connect(m_signIn.get(), &BrowserSignIn::failed, this, [this, account](const QString& why) {
        cmdSignIn->setEnabled(true);
        showSignedIn(account);
        Dialogs::warning(this, why, AccountService::title());
    });
    cmdSignIn->setEnabled(false);
    lblSignedIn->setText(QStringLiteral("Waiting for the browser…"));
    // Started last, so that signals sent early on find their slots connected.
    m_signIn->start(account, m_purpose, m_loginName());
}

void SignInBox::signOut()
{
    const QString account = m_accountName();
    try {
        SignInTokens().signOut(account, m_purpose);
    } catch (const Error& error) {
        Dialogs::warning(this, error.fullText(), AccountService::title());
    }
    // Also runs after an error, so the label and the button follow what the store still holds.
    showSignedIn(account);
}

} // namespace corvane
