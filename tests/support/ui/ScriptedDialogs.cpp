/*
 * Stands in for the user: calls for a message box, path or colour take the next scripted reply and
 * return at once, without opening a window. The object is handed to Dialogs by install(), and
 * g_installed only points at it so that tests can reach the script and the record. Open, save and
 * folder questions share one queue of paths, so a test must queue these in the order the program
 * asks.
 */
#include "support/ui/ScriptedDialogs.h"

namespace corvane::test {
namespace {

ScriptedDialogs* g_installed = nullptr;

} // namespace

void ScriptedDialogs::install()
{
    auto dialogs = std::make_unique<ScriptedDialogs>();
    // Taken before the move, which leaves dialogs empty.
    g_installed = dialogs.get();
    Dialogs::install(std::move(dialogs));
}

void ScriptedDialogs::uninstall()
{
    g_installed = nullptr;
    Dialogs::install(nullptr);
}

ScriptedDialogs& ScriptedDialogs::get()
{
    if (!g_installed)
        install();
    return *g_installed;
}

Dialogs::Answer ScriptedDialogs::message(QWidget*, const QString& text, const QString& title,
                                         Icon icon, Buttons buttons, Answer defaultAnswer)
{
    Answer answer = defaultAnswer;
    if (!m_answers.empty()) {
        answer = m_answers.front();
        m_answers.pop_front();
    }
    m_shown.append(
        {text, title.isEmpty() ? QStringLiteral("Corvane") : title, icon, buttons, answer});
    return answer;
}

QString ScriptedDialogs::nextPath(const QString& folder)
{
    // Recorded even when the dialog is then cancelled.
    m_folders << folder;
    if (m_paths.empty())
        return QString();
    const QString path = m_paths.front();
    m_paths.pop_front();
    return path;
}

QString ScriptedDialogs::askOpenFile(QWidget*, const QString&, const QString& folder,
                                     const QString&)
{
    return nextPath(folder);
}

QString ScriptedDialogs::askSaveFile(QWidget*, const QString&, const QString& folder,
                                     const QString&)
{
    return nextPath(folder);
}

QString ScriptedDialogs::askFolder(QWidget*, const QString&, const QString& folder)
{
    return nextPath(folder);
}

QString ScriptedDialogs::pickColor(QWidget*, const QString&)
{
    if (m_colors.empty())
        return QString();
    const QString color = m_colors.front();
    m_colors.pop_front();
    return color;
}

} // namespace corvane::test
