#pragma once

#include "signin/OAuthGrant.h"
#include "signin/OAuthIssuer.h"

#include <QGroupBox>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace corvane {

class BrowserSignIn;

/// How the account wizard's server page logs in: with the password, or with a sign-in at
/// Microsoft, Google or another issuer (OAuth 2.0 in the user's browser). Shows who is signed
/// in, with "Sign out". A sign-in is kept for the account's name as soon as it succeeds; the
/// wizard stores the choice with the account (store) or drops a sign-in the account never got
/// (forgetUnsaved).
class SignInBox : public QGroupBox
{
    Q_OBJECT
public:
    /// accountName and loginName read the wizard's boxes when a sign-in starts.
    SignInBox(SignInPurpose purpose, std::function<QString()> accountName,
              std::function<QString()> loginName, QWidget* parent = nullptr);
    ~SignInBox() override;

    QComboBox* cboSignIn = nullptr;
    QLineEdit* txtIssuer = nullptr;
    QLineEdit* txtTenant = nullptr;
    QLineEdit* txtClientId = nullptr;
    /// The application's secret, where the provider issues one to desktop programs (Google).
    QLineEdit* txtClientSecret = nullptr;
    QPushButton* cmdSignIn = nullptr;
    QLabel* lblSignedIn = nullptr;
    QPushButton* cmdSignOut = nullptr;

    /// True when the account signs in instead of sending a password.
    bool usesSignIn() const;
    /// The preset's mail server for the box's purpose; host "" for the password or another
    /// issuer.
    OAuthIssuer::MailServer presetServer() const;
    /// "" when the choice can be stored, else what is wrong.
    QString problem() const;
    /// Shows what the account keeps.
    void load(const QString& account);
    /// Stores the choice for the account (a sign-in's settings, or none).
    void store(const QString& account) const;
    /// Drops what a sign-in kept for a name that did not become an account.
    void forgetUnsaved(const QString& account) const;

signals:
    /// The choice between password and sign-in changed.
    void choiceChanged(bool signsIn);

private:
    std::optional<OAuthGrant> chosen(const QString& account) const;
    void showChoice();
    void showSignedIn(const QString& account);
    void signIn();
    void signOut();

    SignInPurpose m_purpose;
    std::function<QString()> m_accountName;
    std::function<QString()> m_loginName;
    std::unique_ptr<BrowserSignIn> m_signIn;
};

} // namespace corvane
