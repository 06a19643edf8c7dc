#!/usr/bin/env bash
# Remakes the README's screenshots with scripts/screenshot: the main window
# on the test picture, the Twirl effect dialog and the print preview, cut to
# the interesting part and scaled down to stay small.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
out=$here/docs/screenshots
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
picture=$here/tests/gui/data/picture.png
actions=$here/scripts/screenshot-actions
"$here/scripts/screenshot" "$picture" "$work/main.png" 5 "$actions/help-window.sh" >/dev/null
"$here/scripts/screenshot" "$picture" "$work/effect.png" 5 "$actions/effect-dialogs.sh" >/dev/null
"$here/scripts/screenshot" "$picture" "$work/print.png" 5 "$actions/print-options-and-preview.sh" >/dev/null
small() { gm convert "$1" -crop "$2" +repage -resize "$3" -colors 128 "$4"; }
small "$work/main-start.png" 1280x900+0+0 800x "$out/main-window.png"
small "$work/main-main-window-page.png" 720x560+0+0 560x "$out/help-window.png"
small "$work/effect-twirl.png" 760x600+40+50 600x "$out/effect-dialog.png"
small "$work/print-preview.png" 900x710+180+55 640x "$out/print-preview.png"
ls -l "$out"/*.png
