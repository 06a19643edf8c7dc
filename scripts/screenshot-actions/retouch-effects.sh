# Opens Replace Color (Effects > Adjust), Blur Effects (Effects > Blur) and
# Fix Red Eye (Effects > Other) from the keyboard, a shot of each with its
# preview, closing each with Escape. In Replace Color the red disc is picked
# by a line across it and turned by a third; in Fix Red Eye a seed on the
# sky and one on the (too large) disc each show their status tip.
# Coordinates fit the first-run layout on the 1280 x 900 screen.
xdotool mousemove 600 400 click 1
sleep 0.5
xdotool key alt+c
sleep 0.7
xdotool key a
sleep 0.5
xdotool key r
sleep 2
shot replace-colour
xdotool mousemove 501 468 click 1
sleep 0.5
xdotool mousemove 560 265 mousedown 1
sleep 0.3
xdotool mousemove 600 266
sleep 0.3
xdotool mousemove 650 266 mouseup 1
sleep 1
xdotool mousemove 767 522 click --repeat 3 1
xdotool type 85
sleep 1.5
shot replace-picked
xdotool key Escape
sleep 0.7
xdotool mousemove 600 400 click 1
sleep 0.5
xdotool key alt+c
sleep 0.7
xdotool key b
sleep 0.5
xdotool key e
sleep 2
shot special-blur
xdotool key Escape
sleep 0.7
xdotool mousemove 600 400 click 1
sleep 0.5
xdotool key alt+c
sleep 0.7
xdotool key o
sleep 0.5
xdotool key f
sleep 2
shot red-eye
xdotool mousemove 495 522 click 1
sleep 0.5
xdotool mousemove 520 220 click 1
sleep 1.5
shot red-eye-not-red
xdotool mousemove 495 522 click 1
sleep 0.5
xdotool mousemove 623 315 click 1
sleep 1.5
shot red-eye-too-large
