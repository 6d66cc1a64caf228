#pragma once

#include <QString>

namespace corvane {

/// The faces and sizes that mail programs show the same everywhere: what the e-mail HTML
/// writer sends and what the message editor starts with, so that the editor shows the copy.
namespace MailTypography {

/// The face a new message is written in, and its size in pixels.
inline constexpr char DefaultFamily[] = "Arial";
inline constexpr int DefaultPixelSize = 16;
/// Body text is never smaller than this; a smaller size chosen on purpose (a footnote) is
/// never smaller than SmallestPixelSize.
inline constexpr int BodyMinimumPixelSize = 14;
inline constexpr int SmallestPixelSize = 12;

/// A CSS font-family value as a stack that every mail program can show and that ends in a
/// generic family: the faces named, with the editor's pseudo faces ("Sans Serif", "Serif",
/// "Monospace", "MS Shell Dlg 2") dropped, followed by the stack of their kind —
/// sans: "Arial, Helvetica, sans-serif"; serif: "Georgia, 'Times New Roman', serif";
/// mono: "Menlo, Consolas, monospace". Faces are quoted with ' where they hold a space.
QString fontStack(const QString& family);

/// A CSS font-size value in pixels ("12px" for "9pt"), or an empty text when the value is
/// not an absolute size (em, %, larger).
QString pixelsOf(const QString& size);

} // namespace MailTypography
} // namespace corvane
