#pragma once

#include <QStringList>

namespace corvane {

/// The merge fields a message can hold.
namespace MessageFields {

/// The name of every column of the member table Emails, in column order, read from the
/// database (opened first when needed). Throws Error when the database cannot be read.
QStringList names();

/// The token that stands for a field in a message: "<<" + name + ">>", alone, so that the
/// text around it is the sender's (a blank after it put "Dear Zoë ," in every copy).
QString token(const QString& name);

} // namespace MessageFields
} // namespace corvane
