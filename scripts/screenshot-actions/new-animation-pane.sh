# File > New, Create New Animation, OK: the Animation pane of the new
# animation, wholly on the screen. Coordinates fit the first-run layout on
# a 1280 x 800 screen (LUMARBO_SCREENSHOT_SIZE=1280x800).
xdotool mousemove 19 8 click 1
sleep 0.8
xdotool mousemove 60 30 click 1
sleep 2
xdotool mousemove 880 378 click 1
sleep 2
xdotool key Return
sleep 2.5
shot animation
