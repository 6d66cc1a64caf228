#pragma once

#include "broadcast/AccountSecurity.h"

#include <QString>

namespace corvane {

/// Where and how the mail session connects: the delivery account's server, login, port and
/// security (the global port when the account has none) and the global time-out.
struct SmtpServerSettings
{
    QString host;
    int port = 25;
    int timeoutSeconds = 60; // each server reply and the connect; 0 = libcurl's defaults
    bool authenticate = false;
    QString user;
    QString password;
    int implicitTlsPort = 465; // with Automatic security: the port where TLS starts at once
    ConnectionSecurity security = ConnectionSecurity::Automatic;
    QString bearerToken = QString(); // an OAuth 2.0 access token: login by XOAUTH2/OAUTHBEARER

    bool operator==(const SmtpServerSettings&) const = default;
};

} // namespace corvane
