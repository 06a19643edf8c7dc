# Copies the picture, reads the copy back from the clipboard as PNG with
# xclip (and names it with GraphicsMagick), pastes it As New Image from the
# Edit menu's Paste sub-menu, then puts a small red PNG on the clipboard with
# xclip and pastes it As New Layer with Ctrl+L. Results of the reads go to
# standard error.
xdotool mousemove 240 60 click 1
sleep 0.5
xdotool key ctrl+c
sleep 1
xclip -o -selection clipboard -t TARGETS >&2
xclip -o -selection clipboard -t image/png > "$shots/copy.png"
gm identify "$shots/copy.png" >&2
xdotool mousemove 56 8 click 1
sleep 0.7
shot edit-menu
xdotool key p
sleep 0.7
shot paste-menu
xdotool key n
sleep 1.5
shot new-image
gm convert -size 30x20 xc:red "$shots/small.png"
xclip -selection clipboard -t image/png -i "$shots/small.png"
sleep 0.5
xdotool key ctrl+l
sleep 1.5
shot new-layer
