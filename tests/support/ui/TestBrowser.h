#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace corvane::test {

/// The user's browser in window tests: while it lives, every http address the program opens
/// (QDesktopServices::openUrl) is followed by tests/scripts/browser_agent.py, a real HTTP
/// client that goes along the redirects on loopback addresses, as the sign-in needs.
class TestBrowser : public QObject
{
    Q_OBJECT
public:
    TestBrowser();
    ~TestBrowser() override;

    /// The addresses opened so far.
    const QList<QUrl>& opened() const { return m_opened; }

public slots:
    void open(const QUrl& url);

private:
    QList<QUrl> m_opened;
};

} // namespace corvane::test
