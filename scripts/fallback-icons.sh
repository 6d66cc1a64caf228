#!/usr/bin/env bash
# Copies the built-in fallback icons from the Breeze icon theme (Debian package
# breeze-icon-theme, installed by scripts/install-deps.sh) into resources/icons/fallback/ and
# writes the resource file that lists them. The program asks the desktop's icon theme first and
# shows these only where the theme has no icon of that name. Run it again after adding a name.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
theme=/usr/share/icons/breeze
out="$root/resources/icons/fallback"

# Freedesktop icon names the program uses (shell/ui/Icons.cpp maps commands to them).
names=(
    application-exit checkmark contact-new dialog-error dialog-information dialog-question
    dialog-warning document-edit document-export document-import document-new
    document-open document-properties document-save document-save-as edit-copy edit-cut
    edit-delete edit-find edit-find-replace edit-paste edit-redo edit-select edit-select-all
    edit-table-delete-column edit-table-delete-row edit-table-insert-column-left
    edit-table-insert-column-right edit-table-insert-row-above edit-table-insert-row-below
    edit-undo folder-new format-fill-color format-justify-center format-justify-fill
    format-justify-left format-justify-right format-list-ordered format-list-unordered
    format-text-bold format-text-color format-text-italic format-text-strikethrough
    format-text-underline help-about help-contents help-contextual insert-image insert-link
    insert-table insert-text list-add list-add-user list-remove list-remove-user mail-mark-junk
    mail-message-new mail-send media-playback-start media-playback-stop merge remove-link text-html
    text-x-generic tools-check-spelling view-grid view-preview view-refresh view-sort-ascending
    window-close window-duplicate
)

mkdir -p "$out"
rm -f "$out"/*.svg
for name in "${names[@]}"; do
    found=""
    # Message-box pictures are drawn large: the theme's full-colour 64-pixel design.
    if [ -e "$theme/status/64/$name.svg" ] && [[ "$name" == dialog-* ]]; then
        found="$theme/status/64/$name.svg"
    fi
    for folder in actions mimetypes apps status; do
        [ -n "$found" ] && break
        if [ -e "$theme/$folder/22/$name.svg" ]; then
            found="$theme/$folder/22/$name.svg"
            break
        fi
    done
    if [ -z "$found" ]; then
        echo "fallback-icons: $name is not in $theme" >&2
        exit 1
    fi
    cp -L "$found" "$out/$name.svg"
done

{
    echo '<!DOCTYPE RCC>'
    echo '<RCC version="1.0">'
    echo '<qresource prefix="/">'
    for name in "${names[@]}"; do
        echo "    <file>icons/fallback/$name.svg</file>"
    done
    echo '</qresource>'
    echo '</RCC>'
} >"$root/resources/fallback_icons.qrc"
echo "fallback-icons: ${#names[@]} icons in $out"
