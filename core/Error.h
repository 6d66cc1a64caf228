#pragma once

#include <QString>

#include <stdexcept>

namespace corvane {

/// A failure reported by a service: a number and a description, so that a window can show
/// "Error " + number + ": " + description. Windows catch it at the event handler.
class Error : public std::runtime_error
{
public:
    Error(long long number, const QString& description);

    long long number() const { return m_number; }
    QString description() const { return m_description; }
    /// "Error N: description", the form the windows show.
    QString fullText() const;

private:
    long long m_number;
    QString m_description;
};

/// Error numbers of the program's own failures (database engine errors keep SQLite's codes).
namespace ErrorCode {
constexpr long long DatabaseOpen = 3044;     // the database file cannot be opened
constexpr long long DatabasePassword = 3029; // the database server's password is missing or wrong
constexpr long long NotADatabase = 3343;     // the file is not a database or is damaged
constexpr long long FileNotFound = 53;
constexpr long long PathAccess = 75; // file or folder cannot be read or written
constexpr long long InvalidArgument = 5;
constexpr long long NoCurrentRecord = 3021;
constexpr long long InUse = 3260;         // another program is sending the same broadcast entry
constexpr long long SignInFailed = 3710;  // an issuer's sign-in could not be done
constexpr long long SignInExpired = 3711; // the sign-in was withdrawn or has run out
} // namespace ErrorCode

} // namespace corvane
