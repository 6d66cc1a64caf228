#pragma once

#include <QFile>
#include <QString>

namespace corvane {

/// One sender's personal copy, rewritten member after member: the file is created once,
/// exclusively and owner-only, under a name of its own in the temp folder (as MergedCopies
/// names them, so a later run removes it when its process ended abruptly), and deleted with
/// the object. Each write replaces the whole text; a send reads it before the next write.
class MergedCopy
{
public:
    explicit MergedCopy(bool isText);
    ~MergedCopy();
    MergedCopy(const MergedCopy&) = delete;
    MergedCopy& operator=(const MergedCopy&) = delete;

    /// Replaces the copy's text (UTF-8). Throws Error (PathAccess) naming the folder and the
    /// reason when the copy cannot be made or written.
    void write(const QString& text);
    /// The copy's path ("" before the first write).
    QString path() const { return m_file.fileName(); }
    bool isText() const { return m_isText; }

private:
    bool m_isText;
    QFile m_file; // kept open from the first write to the end
};

/// The personal copies of a message while they are sent: files in the application folder's
/// temp folder, readable by the user only, deleted after each attempt. Every copy is created
/// exclusively under a name of its own that no other copy (of this run, another run, another
/// list or another process) can have, so no run ever writes, reads or deletes another's copy;
/// names do not depend on the list's name, so any list name fits. Copies left by a run that
/// ended abruptly are removed when a later broadcast is loaded.
namespace MergedCopies {

/// Writes text (UTF-8) to a new owner-only copy in the temp folder and returns its path.
/// Throws Error (PathAccess) naming the folder and the reason when the copy cannot be made.
QString write(const QString& text, bool isText);
/// Deletes a copy (nothing for "").
void remove(const QString& path);
/// Deletes the copies left in the temp folder by runs that ended abruptly: those of a process
/// that no longer runs, and any older than two hours. Copies of running processes (this one
/// included) are kept, as a broadcast may be using them. Only files named exactly as
/// copies are ("corvane-copy-<process id>-<8 letters or digits>.txt" or ".html") are touched:
/// anything else in the folder, however old, is the user's.
void removeLeftovers();

} // namespace MergedCopies
} // namespace corvane
