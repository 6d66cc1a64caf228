#include "support/ui/TestBrowser.h"

#include <QDesktopServices>
#include <QProcess>

namespace corvane::test {

TestBrowser::TestBrowser()
{
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
}

TestBrowser::~TestBrowser()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

void TestBrowser::open(const QUrl& url)
{
    m_opened << url;
    // Parented: it ends with the test's browser at the latest.
    auto* agent = new QProcess(this);
    agent->start(QStringLiteral(CORVANE_TEST_SCRIPTS_DIR "/browser_agent.py"),
                 {url.toString(QUrl::FullyEncoded)});
}

} // namespace corvane::test
