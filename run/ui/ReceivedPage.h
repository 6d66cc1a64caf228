#pragma once

#include <QWebEnginePage>

namespace corvane {

/// The page a received copy is shown on: a link the reader follows opens in the user's own
/// browser (DesktopLinks), never inside the preview.
class ReceivedPage : public QWebEnginePage
{
    Q_OBJECT
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
};

} // namespace corvane
