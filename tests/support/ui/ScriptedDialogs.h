#pragma once

#include "shell/ui/Dialogs.h"

#include <QList>
#include <QString>

#include <deque>

namespace corvane::test {

/// Message boxes and file dialogs answered by the test: answers are taken from queues in order;
/// when a queue is empty a message box gets its default answer and a file dialog "" (cancel).
/// Everything shown is recorded.
class ScriptedDialogs : public Dialogs
{
public:
    struct Shown
    {
        QString text;
        QString title; // as shown: "Corvane" when the caller gave none
        Icon icon;
        Buttons buttons;
        Answer answer;
    };

    /// Installs a fresh instance as the program's dialogs.
    static void install();
    static void uninstall();
    /// The installed instance.
    static ScriptedDialogs& get();

    /// Answers for the next message boxes, in order.
    void answer(Answer next) { m_answers.push_back(next); }
    /// Paths for the next file or folder dialogs, in order.
    void choosePath(const QString& path) { m_paths.push_back(path); }
    void chooseColor(const QString& color) { m_colors.push_back(color); }

    const QList<Shown>& shown() const { return m_shown; }
    /// The text of the last message box ("" when none was shown).
    QString lastText() const { return m_shown.isEmpty() ? QString() : m_shown.last().text; }
    QString lastTitle() const { return m_shown.isEmpty() ? QString() : m_shown.last().title; }
    void clear() { m_shown.clear(); }

    Answer message(QWidget* parent, const QString& text, const QString& title, Icon icon,
                   Buttons buttons, Answer defaultAnswer) override;
    QString pickColor(QWidget*, const QString&) override;

    /// The folders the file and folder dialogs were opened in, in order.
    const QStringList& foldersOffered() const { return m_folders; }

protected:
    QString askOpenFile(QWidget*, const QString&, const QString& folder, const QString&) override;
    QString askSaveFile(QWidget*, const QString&, const QString& folder, const QString&) override;
    QString askFolder(QWidget*, const QString&, const QString& folder) override;

private:
    QString nextPath(const QString& folder);

    std::deque<Answer> m_answers;
    std::deque<QString> m_paths;
    std::deque<QString> m_colors;
    QList<Shown> m_shown;
    QStringList m_folders;
};

} // namespace corvane::test
