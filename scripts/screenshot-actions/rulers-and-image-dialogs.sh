# Shows the rulers from the View menu, then opens Image Size and the
# Histogram from the Image menu and New Image from File > New, a shot of
# each, closing each with Escape.
# Coordinates fit the first-run layout on the 1280 x 900 screen.
xdotool mousemove 96 8 click 1
sleep 0.7
xdotool mousemove 125 163 click 1
sleep 1
xdotool mousemove 250 200
sleep 0.5
shot rulers
xdotool mousemove 144 8 click 1
sleep 0.7
xdotool mousemove 190 29 click 1
sleep 1.5
shot image-size
xdotool key Escape
sleep 0.7
xdotool mousemove 144 8 click 1
sleep 0.7
xdotool mousemove 190 97 click 1
sleep 1.5
shot histogram
xdotool key Escape
sleep 0.5
xdotool mousemove 20 8 click 1
sleep 0.7
xdotool mousemove 60 29 click 1
sleep 1.5
shot new-image
xdotool key Escape
sleep 0.5
