#include "shell/ui/DeleteQuestion.h"

#include "shell/ui/Dialogs.h"

namespace corvane::DeleteQuestion {

QString counted(long long count, const QString& one, const QString& many)
{
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? one : many);
}

bool confirm(QWidget* parent, const QString& question, const QString& title)
{
    return Dialogs::instance().message(parent, question, title, Dialogs::Icon::Warning,
                                       Dialogs::Buttons::YesNo,
                                       Dialogs::Answer::No) == Dialogs::Answer::Yes;
}

} // namespace corvane::DeleteQuestion
