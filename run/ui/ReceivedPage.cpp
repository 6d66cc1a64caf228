#include "run/ui/ReceivedPage.h"

#include "shell/ui/DesktopLinks.h"

namespace corvane {

bool ReceivedPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool)
{
    // The copy itself arrives by setHtml; a link the reader follows goes to the browser, and
    // a form (mail programs send none) goes nowhere. A remote address the page would go to
    // by itself is the RemoteContentFilter's to stop.
    if (type == NavigationTypeLinkClicked) {
        DesktopLinks::open(url);
        return false;
    }
    return type != NavigationTypeFormSubmitted;
}

} // namespace corvane
