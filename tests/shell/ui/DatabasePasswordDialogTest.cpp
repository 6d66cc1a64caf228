// The start-up asks for the PostgreSQL server's password when it lacks one, and keeps it.
#include "shell/ui/DatabasePasswordDialog.h"
#include "datastore/Connections_DB.h"
#include "datastore/DatabaseLocation.h"
#include "datastore/DatabasePassword.h"
#include "shell/ui/mdiList.h"
#include "support/PostgresTestServer.h"
#include "support/TestHome.h"
#include "support/ui/AppHarness.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <optional>

using namespace corvane;
using namespace corvane::test;

namespace {

// These three differ from one another and from ordinary wording, so finding one in a caption,
// message or settings file means a password was shown or written.
const QString Right = "dialog r1ght pass";
const QString Wrong = "dialog-wrong-pass";
const QString InUrl = "urlsecret9";

// What one password dialog looked like.
struct Seen
{
    QString title;
    QString label;
    // Starts at the value the test rejects, so a record left unfilled fails the echo check.
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    bool hasButtons = false;
};

// Answers each password dialog as it opens: types the next password and presses OK, or
// presses Cancel when the next answer is none.
class PasswordScript : public QObject
{
public:
    PasswordScript(AppHarness& app, std::deque<std::optional<QString>> answers)
        : m_app(app)
        , m_answers(std::move(answers))
    {
        // A zero interval fires whenever an event loop is idle, including the one a modal dialog
        // runs. That lets step() answer a dialog while Load() is still waiting for it.
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] { step(); });
        m_timer.start();
    }
    QList<Seen> seen;
    bool answeredAll() const { return m_answers.empty(); }

private:
    void step()
    {
        auto* dialog = qobject_cast<DatabasePasswordDialog*>(QApplication::activeModalWidget());
        // The timer can tick several times while one dialog is up. The mark on the dialog keeps it
        // from using up a second answer, and the last test avoids taking from an empty queue.
        if (!dialog || dialog->property("answered").toBool() || m_answers.empty())
            return;
        // Marked before anything is typed or clicked, so a tick that arrives while the click is
        // handled skips this dialog.
        dialog->setProperty("answered", true);
        if (qEnvironmentVariableIsSet("CORVANE_SCREENSHOTS") && seen.isEmpty())
            dialog->grab().save(qEnvironmentVariable("CORVANE_SCREENSHOTS") +
                                "/database-password.png");
        auto* password = dialog->findChild<QLineEdit*>("txtPassword");
        // Recorded before the answer is given, because the dialog may be gone once a button is
        // pressed.
        seen << Seen{dialog->windowTitle(), dialog->findChild<QLabel*>("lblDatabase")->text(),
                     password->echoMode(),
                     dialog->findChild<QPushButton*>("cmdOK") &&
                         dialog->findChild<QPushButton*>("cmdCancel")};
        // A copy, since pop_front destroys the queue's own element.
        const std::optional<QString> answer = m_answers.front();
        m_answers.pop_front();
        if (!answer) {
            m_app.click("cmdCancel");
            return;
        }
        m_app.type("txtPassword", *answer);
        m_app.click("cmdOK");
    }
    // Held by reference, so the harness must outlive the script; the tests declare the harness
    // first for that reason.
    AppHarness& m_app;
    std::deque<std::optional<QString>> m_answers;
    QTimer m_timer;
};

} // namespace

TEST(DatabasePasswordDialog, AskedAtStartUntilTheServerTakesIt)
{
    struct Case
    {
        const char* name;
        // None leaves the URL as the test server gave it.
        std::optional<QString> inUrl;
        std::deque<std::optional<QString>> typed; // nullopt: Cancel
        bool opens;
        QStringList warnings; // what each message box said, in part
    };
    // The number of answers is also the number of dialogs expected. "wrong, then right" needs two
    // dialogs and one warning and ends open; "wrong, then cancelled" needs two dialogs and two
    // warnings, in that order, and ends closed.
    const Case cases[] = {
        {"right at once", {}, {Right}, true, {}},
        {"wrong, then right", {}, {Wrong, Right}, true, {"refused the password"}},
        {"cancelled", {}, {std::nullopt}, false, {"needs a password"}},
        {"wrong, then cancelled",
         {},
         {Wrong, std::nullopt},
         false,
         {"refused the password", "needs a password"}},
        {"wrong password in the URL", InUrl, {Right}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The home is ended and begun again for each case, so a password stored by one case cannot
        // spare the next its dialog.
        TestHome::end();
        TestHome::begin();
        ScriptedDialogs::install();
        const QString url = PostgresTestServer::instance().createPasswordDatabase(Right);
        // A copy takes the wrong password. The plain url stays as it was and serves below to look
        // up the stored password and the database's display name.
        QUrl location(url);
        if (c.inUrl)
            location.setPassword(*c.inUrl);
        // Set before the program is built and loaded. Full encoding keeps characters such as
        // spaces valid inside the URL.
        setenv("CORVANE_DATABASE", location.toString(QUrl::FullyEncoded).toUtf8().constData(), 1);

        // Loading is held back until the script is running; otherwise the first dialog would open
        // with nobody to answer it.
        AppHarness app(AppHarness::Start::NoLoad);
        PasswordScript script(app, c.typed);
        app.main().Load();

        EXPECT_TRUE(script.answeredAll());
        // Too few dialogs would leave answers over, and the checks in the loop below would cover
        // less than the case promises.
        ASSERT_EQ(script.seen.size(), qsizetype(c.typed.size()));
        for (const Seen& seen : script.seen) {
            EXPECT_EQ(seen.title, "PostgreSQL password");
            EXPECT_TRUE(seen.label.contains(DatabaseLocation::serverDatabase(url)))
                << seen.label.toStdString();
            EXPECT_EQ(seen.echo, QLineEdit::Password);
            EXPECT_TRUE(seen.hasButtons);
        }
        const auto& shown = app.dialogs().shown();
        // The sizes must match before the loop, which uses one index for both lists.
        ASSERT_EQ(shown.size(), c.warnings.size());
        for (qsizetype i = 0; i < shown.size(); ++i) {
            EXPECT_TRUE(shown[i].text.contains(c.warnings[i])) << shown[i].text.toStdString();
            EXPECT_EQ(shown[i].icon, Dialogs::Icon::Warning);
        }
        EXPECT_EQ(Connections_DB::IsOpen(), c.opens);
        // A start that ended without a connection must leave no password behind, not even the
        // refused one.
        EXPECT_EQ(DatabasePassword::stored(url), c.opens ? Right : QString());
        QFile settings(DatabaseLocation::settingsFile());
        // A settings file that cannot be opened counts as empty text, which holds no password.
        const QByteArray settingsText =
            settings.open(QIODevice::ReadOnly) ? settings.readAll() : QByteArray();
        const QString caption = app.main().windowTitle();
        if (c.opens) {
            EXPECT_TRUE(caption.contains("PostgreSQL " + DatabaseLocation::serverDatabase(url)))
                << caption.toStdString();
        }
        // No password, typed or in the URL, is ever shown or written in clear.
        for (const QString& secret : {Right, Wrong, InUrl}) {
            // All three passwords are searched for in every case, including those the case did not
            // use.
            EXPECT_FALSE(caption.contains(secret));
            EXPECT_FALSE(settingsText.contains(secret.toUtf8()));
            for (const Seen& seen : script.seen)
                EXPECT_FALSE(seen.label.contains(secret) || seen.title.contains(secret));
            for (const auto& box : shown)
                EXPECT_FALSE(box.text.contains(secret) || box.title.contains(secret));
        }
    }
}

// The next start finds the stored password and asks nothing.
TEST(DatabasePasswordDialog, StoredPasswordIsNotAskedAgain)
{
    // Stored before the program exists, as if an earlier start had asked for it.
    const QString url = PostgresTestServer::instance().createPasswordDatabase(Right);
    DatabasePassword::checkAndStore(url, Right);
    setenv("CORVANE_DATABASE", url.toUtf8().constData(), 1);
    AppHarness app(AppHarness::Start::NoLoad);
    // The one answer is Cancel. Should a dialog appear after all, it is recorded and dismissed, so
    // the test fails instead of waiting on it.
    PasswordScript script(app, {std::nullopt});
    app.main().Load();
    EXPECT_TRUE(script.seen.isEmpty());
    EXPECT_TRUE(app.dialogs().shown().isEmpty());
    EXPECT_TRUE(Connections_DB::IsOpen());
}
