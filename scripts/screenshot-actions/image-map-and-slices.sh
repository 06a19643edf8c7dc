# Draws a rectangular hot spot with the Image Map fly-out's rectangle tool,
# picks it with the hot-spot selection tool, opens its menu with a right
# click and its Properties dialog from there (a link typed, then OK); then lays slice guides across
# the picture with the Slice tool (Shift for a vertical one) and opens a
# cell's Image Slice dialog. Coordinates fit the first-run layout on the
# 1280 x 900 screen.
drag() {  # x0 y0 x1 y1
  xdotool mousemove "$1" "$2"
  sleep 0.2
  xdotool mousedown 1
  for i in $(seq 1 10); do
    xdotool mousemove $(($1 + ($3 - $1) * i / 10)) $(($2 + ($4 - $2) * i / 10))
    sleep 0.03
  done
  xdotool mouseup 1
  sleep 0.6
}
xdotool mousemove 37 611 click 1
sleep 0.6
xdotool mousemove 47 644 click 1
sleep 0.5
drag 110 120 230 210
shot hotspot
xdotool mousemove 37 611 click 1
sleep 0.6
xdotool mousemove 21 644 click 1
sleep 0.5
xdotool mousemove 160 170 click 1
sleep 0.5
shot hotspot-picked
xdotool click 3
sleep 0.7
shot hotspot-menu
xdotool key Down Return
sleep 1
xdotool type "Red disc"
xdotool key Tab
xdotool type "http://example.com/"
sleep 0.5
shot hotspot-properties
xdotool key Return
sleep 0.5
xdotool mousemove 18 583 click 1
sleep 0.5
drag 100 150 100 160
drag 200 260 200 250
xdotool keydown shift
drag 150 100 160 100
xdotool keyup shift
sleep 0.3
xdotool mousemove 300 140
sleep 0.5
shot slices
xdotool click 3
sleep 1
shot slice-dialog
xdotool key Escape
sleep 0.5
