#pragma once

#include <QString>

namespace corvane {

/// The program-wide state words through which windows hand selections to the windows they
/// open: the opener sets them just before showing a window, the window clears the mode words
/// when it closes. One object keeps them together instead of scattered globals.
struct SessionState
{
    QString gMode;        // "import", "open", "text", "html", "createGrp", "viewdelacc", ...
    QString gOrigin;      // "fromMain", "resend" or empty
    QString gCurrentList; // the list in hand
    QString gBroadGroup;  // the broadcast entry in hand ...
    QString gEntryList;
    QString gEntryMessage;
    QString gEntryMessagePath;
    QString gEntryAccount;
    QString gEntryTotalSent;
    long long gEntryListCount = 0;

    /// The one instance of the running program.
    static SessionState& instance();
    /// Empties every word (start of a test, end of the program).
    void clear();
    /// Empties the mode words (gMode and gOrigin), as a window does when it closes.
    void clearMode();
};

} // namespace corvane
