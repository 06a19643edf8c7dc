# Image Size after a canvas change, on a 200 x 200 picture whose cross
# and disc sit at its centre: Image > Canvas Size to 101 x 101 about the
# centre, then Image > Image Size back up to 201 x 201; the picture must
# stay centred, frame cut off alike on every side. A shot after each step.
# Coordinates fit the first-run layout on the 1280 x 900 screen.
retype() {  # x y text: replaces a field's text
  xdotool mousemove "$1" "$2" click --repeat 3 --delay 60 1
  xdotool key ctrl+a
  xdotool type "$3"
}
xdotool mousemove 144 8 click 1
sleep 0.7
xdotool mousemove 190 52 click 1
sleep 1.5
retype 548 391 101
retype 548 419 101
xdotool mousemove 527 498 click 1
sleep 0.5
xdotool mousemove 795 281 click 1
sleep 1.5
shot canvas-shrunk
xdotool mousemove 144 8 click 1
sleep 0.7
xdotool mousemove 190 29 click 1
sleep 1.5
retype 562 282 201
xdotool key Tab
sleep 0.5
shot image-size-dialog
xdotool mousemove 806 253 click 1
sleep 2
shot image-size-done
