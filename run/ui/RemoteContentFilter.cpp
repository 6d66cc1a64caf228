#include "run/ui/RemoteContentFilter.h"

#include <QUrl>

namespace corvane {

void RemoteContentFilter::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    static const QStringList remote{QStringLiteral("http"), QStringLiteral("https"),
                                    QStringLiteral("ftp"), QStringLiteral("ws"),
                                    QStringLiteral("wss")};
    if (!remote.contains(info.requestUrl().scheme().toLower()))
        return;
    if (m_allowed) {
        ++m_passed;
        return;
    }
    info.block(true);
    ++m_blocked;
}

} // namespace corvane
