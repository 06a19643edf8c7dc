# The painting and view tools on a 400 x 300 picture: a gradient laid by
# the Gradient Fill tool from the fill fly-out, a line, a star from the
# Shape fly-out shown with its handles and then painted by a double-click,
# the picture turned by the Deform tool with its handles, and the Dropper's
# status text; each shot shows the tool's option bar. Coordinates fit the
# first-run layout on the 1280 x 900 screen.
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
xdotool mousemove 37 471 click 1
sleep 0.6
xdotool mousemove 46 503 click 1
sleep 0.6
drag 100 200 400 260
shot gradient
xdotool mousemove 18 555 click 1
sleep 0.5
drag 80 120 420 330
shot line
xdotool mousemove 37 527 click 1
sleep 0.6
xdotool mousemove 72 560 click 1
sleep 0.5
drag 150 150 300 300
shot star-handles
xdotool mousemove 225 225 click --repeat 2 --delay 80 1
sleep 1
shot star-painted
xdotool mousemove 18 191 click 1
sleep 0.8
drag 262 230 258 250
shot deform-rotated
xdotool mousemove 18 304 click 1
sleep 0.5
xdotool mousemove 150 150
sleep 0.3
xdotool mousemove 152 151
sleep 0.5
shot dropper-status
