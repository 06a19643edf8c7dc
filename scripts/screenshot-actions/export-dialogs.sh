# Opens the Export Optimizer from the File menu and shows four panes, then
# the Export dialog and the Open dialog previewing the picture, a shot of
# each, closing each with Escape.
# Coordinates fit the first-run layout on the 1280 x 900 screen.
xdotool mousemove 20 8 click 1
sleep 0.7
xdotool mousemove 90 209 click 1
sleep 3
xdotool mousemove 319 579 click 1
sleep 2
shot optimizer
xdotool key Escape
sleep 1
xdotool mousemove 20 8 click 1
sleep 0.7
xdotool mousemove 60 187 click 1
sleep 2
shot export
xdotool key Escape
sleep 1
xdotool mousemove 20 8 click 1
sleep 0.7
xdotool mousemove 55 51 click 1
sleep 2
xdotool type --delay 40 "tests/gui/data/"
xdotool key Return
sleep 1
xdotool mousemove 465 274 click 1
sleep 2
shot open
xdotool key Escape
sleep 0.5
