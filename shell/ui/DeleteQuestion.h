#pragma once

#include <QString>

class QWidget;

namespace corvane {

/// The question every window asks before it deletes a user's data for good: it names what goes
/// and how much of it, and No is its default, so that Enter or Space pressed by accident deletes
/// nothing.
namespace DeleteQuestion {

/// "1 member", "3 members": a count with its noun.
QString counted(long long count, const QString& one, const QString& many);
/// Asks question with Yes and No (No the default) in a warning box; true for Yes.
bool confirm(QWidget* parent, const QString& question, const QString& title);

} // namespace DeleteQuestion
} // namespace corvane
