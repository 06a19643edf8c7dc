# The Deform tool on a 600 x 600 picture that is transparent but for a
# 300 x 100 block at (100, 200) with a blue corner square: the quad hugs
# the block; a drag from (130, 270) to (150, 270) moves the block whole to
# (120, 200)-(420, 300); then its bottom-right corner is dragged out by
# (40, 40) and the block stretches to fill the grown quad. Coordinates fit
# the first-run layout on the 1280 x 900 screen, the picture's origin at
# (53, 79) on the screen.
drag() {  # x0 y0 x1 y1, picture coordinates
  xdotool mousemove $(($1 + 53)) $(($2 + 79))
  sleep 0.2
  xdotool mousedown 1
  for i in $(seq 1 10); do
    xdotool mousemove $(($1 + 53 + ($3 - $1) * i / 10)) $(($2 + 79 + ($4 - $2) * i / 10))
    sleep 0.03
  done
  xdotool mouseup 1
  sleep 1
}
xdotool mousemove 18 191 click 1
sleep 0.8
shot deform-region
drag 130 270 150 270
xdotool mousemove 700 700
sleep 0.5
shot deform-moved
drag 419 299 459 339
xdotool mousemove 700 700
sleep 0.5
shot deform-stretched
