# The selection tools on the fixture picture: a Lasso rectangle with its
# marching ants, an ellipse added with Shift, the wand on the red disc,
# a Ctrl-drag moving the selected pixels, Select > Feather..., the Lasso's
# option bar, then a crop by double-click and Ctrl+Z bringing the picture
# back. Coordinates fit the first-run layout on the 1280 x 900 screen.
drag() {  # x0 y0 x1 y1
  xdotool mousemove "$1" "$2"
  sleep 0.2
  xdotool mousedown 1
  for i in $(seq 1 10); do
    xdotool mousemove $(($1 + ($3 - $1) * i / 10)) $(($2 + ($4 - $2) * i / 10))
    sleep 0.03
  done
  xdotool mouseup 1
  sleep 0.8
}
xdotool mousemove 30 181 click 1
sleep 0.5
drag 120 90 200 150
shot lasso-rectangle
xdotool mousemove 62 181 click 1
sleep 0.7
shot lasso-flyout
xdotool mousemove 40 207 click 1
sleep 0.5
xdotool keydown shift
drag 150 120 250 200
xdotool keyup shift
sleep 0.5
shot ellipse-added
xdotool key ctrl+d
sleep 0.3
xdotool mousemove 29 225 click 1
sleep 0.5
xdotool mousemove 261 193 click 1
sleep 1
shot wand
xdotool keydown ctrl
drag 261 193 330 250
xdotool keyup ctrl
sleep 0.5
shot moved
xdotool mousemove 144 8 click 1
sleep 0.7
shot select-menu
xdotool key f
sleep 1
shot feather-dialog
xdotool key Escape
sleep 0.5
xdotool key ctrl+d
xdotool mousemove 26 115 click 1
sleep 0.5
drag 130 100 380 290
shot crop-rectangle
xdotool mousemove 250 200 click --repeat 2 --delay 80 1
sleep 1.5
shot cropped
xdotool key ctrl+z
sleep 1.5
shot crop-undone
