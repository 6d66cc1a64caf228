#pragma once

#include <QString>

namespace corvane::test {

/// A page laid out by a real browser engine (Debian's Chromium, headless, with a fresh
/// profile and no network of any kind: every host name fails to resolve), at a given window
/// width, as a phone's or a desktop's mail program lays out an HTML mail.
class HeadlessBrowser
{
public:
    /// What the engine measured once the page had loaded.
    struct Layout
    {
        int scrollWidth = -1;    // the document's width; more than the window scrolls sideways
        int containerWidth = -1; // the width of the element of class "mail-container"
        QString error;           // why nothing was measured
    };

    /// Lays html out in a window of that width (in CSS pixels).
    static Layout layOut(const QString& html, int windowWidth);
};

} // namespace corvane::test
