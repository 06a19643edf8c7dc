# Opens the Navigator tab, then zooms in twice with its Zoom In button: the
# red rectangle shrinks to the part of the picture the view shows and the
# zoom text reads 3:1 (shot "zoomed"). A click low right in the
# navigator then centres the view there and the rectangle follows.
# Coordinates fit the first-run layout on the 1280 x 900 screen.
xdotool mousemove 1232 442 click 1
sleep 1
shot navigator
xdotool mousemove 1264 634 click 1
sleep 0.7
xdotool mousemove 1264 634 click 1
sleep 1
xdotool mousemove 640 600
sleep 0.5
shot zoomed
xdotool mousemove 1235 585 click 1
sleep 1
xdotool mousemove 640 600
sleep 0.5
