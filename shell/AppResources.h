#pragma once

#include <QString>

namespace corvane::AppResources {

/// The start page of the help pages in the application folder (help/index.html). The pages
/// are copied in from the installed resources when missing; an existing copy is kept.
QString helpFile();

/// The licence text in the application folder (license.rtf), copied in from the installed
/// resources when missing.
QString licenseFile();

} // namespace corvane::AppResources
