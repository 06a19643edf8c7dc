# Opens the Print dialog (Ctrl+P) and its Options: on the Layout page turns
# Tile on at a scale of 500% (a 2 x 2 grid in the sketch), then 300%; on the
# Output page turns the crop marks on; OK, then Close keeps the settings.
# File > Print Preview then shows the two tiles with their crop marks.
xdotool mousemove 240 60 click 1
sleep 0.5
xdotool key ctrl+p
sleep 1.5
shot print-dialog
xdotool key alt+o
sleep 1.5
xdotool mousemove 447 377 click 1
sleep 0.3
xdotool mousemove 447 283 click 1
sleep 0.3
xdotool mousemove 570 283 click --repeat 3 1
sleep 0.3
xdotool type 500
xdotool key Tab
sleep 0.8
shot layout-tiles
xdotool mousemove 570 283 click --repeat 3 1
sleep 0.3
xdotool type 300
xdotool key Tab
sleep 0.3
xdotool mousemove 515 222 click 1
sleep 0.8
xdotool mousemove 451 314 click 1
sleep 0.5
shot output-crop
xdotool mousemove 698 521 click 1
sleep 1
shot closed-options
xdotool mousemove 586 519 click 1
sleep 1
xdotool mousemove 19 8 click 1
sleep 0.7
shot file-menu
xdotool mousemove 72 277 click 1
sleep 4
shot preview
