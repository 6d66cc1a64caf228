#pragma once

#include <QString>

class QWidget;

namespace corvane {

class RichTextControl;

/// Pictures and colours of the HTML editor.
namespace ImageAndColour {

/// The file filter of the picture dialog.
QString ImageFilters();

/// Where InsertImage puts the picture.
enum class Placement {
    AtCaret,      // a character at the caret, at 100 %
    ParagraphLeft // at the left edge of the caret's paragraph, the text flowing beside it
};

/// Asks for a picture ("Insert Image") and inserts it, named by its absolute path, at its
/// own size. A cancelled dialog ends silently; a file that is no readable picture is
/// reported as "Cannot Insert image: " + file + ". Error " + why + ".". True when inserted.
bool InsertImage(RichTextControl& control, QWidget* parent, Placement placement);

/// Inserts a picture file without asking; throws Error when it is no readable picture.
void insertImageFile(RichTextControl& control, const QString& path, Placement placement);

/// What ChooseColour changes.
enum class ColourKind { Text = 1, Background = 2 };

/// The colour dialog for the text or background colour of the selection, starting on the
/// present colour (black for a selection of several). The chosen colour is applied unless it
/// is the present one; a dialog closed without a choice counts as choosing its starting
/// colour, so a selection of several colours becomes black.
void ChooseColour(RichTextControl& control, QWidget* parent, ColourKind kind);

} // namespace ImageAndColour
} // namespace corvane
