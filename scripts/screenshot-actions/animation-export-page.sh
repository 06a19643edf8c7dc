# The export optimizer's Animation page on a three-frame animated GIF of
# 200 x 150: the frame list, the third frame shown in the pane, its delay
# typed as 1500 ms, the second frame's as 250 ms and a loop of 3, then
# Export writes the animation to $ANIMATION_EXPORT (default
# /tmp/lumarbo-animation.gif), which `gm identify -verbose` reads back with
# the new delays. Coordinates fit the first-run layout on the 1280 x 900
# screen.
out=${ANIMATION_EXPORT:-/tmp/lumarbo-animation.gif}
xdotool mousemove 19 8 click 1
sleep 1
xdotool mousemove 89 209 click 1   # File > Export Optimizer...
sleep 3
xdotool mousemove 340 213 click 1  # the Animation tab
sleep 2
shot page
xdotool mousemove 300 270 click 1  # Frame 3 of 3
sleep 1
xdotool mousemove 450 512 click --repeat 3 1
sleep 0.5
xdotool type --delay 100 1500
sleep 1
shot third-frame
xdotool mousemove 300 256 click 1  # Frame 2 of 3
sleep 1
xdotool mousemove 450 512 click --repeat 3 1
sleep 0.5
xdotool type --delay 100 250
xdotool mousemove 505 457 click 1  # loop a number of times
sleep 0.5
xdotool mousemove 450 484 click --repeat 3 1
xdotool type --delay 100 3
sleep 1
shot edited
xdotool mousemove 394 607 click 1  # Export
sleep 2
xdotool type --delay 50 "$out"
xdotool key Return
sleep 3
