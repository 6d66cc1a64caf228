#pragma once

#include <QString>

namespace corvane {

/// Where and how the mail session connects: the delivery account's server and login and the
/// global port and time-out.
struct SmtpServerSettings
{
    QString host;
    int port = 25;
    int timeoutSeconds = 60; // each server reply and the connect; 0 = libcurl's defaults
    bool authenticate = false;
    QString user;
    QString password;
    int implicitTlsPort = 465; // the port where TLS starts with the first byte

    bool operator==(const SmtpServerSettings&) const = default;
};

} // namespace corvane
