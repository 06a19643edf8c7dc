# Opens File > Preferences and shoots each page; undo off greys its controls.
xdotool mousemove 20 8 click 1
sleep 0.8
xdotool mousemove 75 301 click 1
sleep 1.5
shot undo
xdotool mousemove 454 329 click 1
sleep 0.5
shot undo-off
xdotool mousemove 543 297 click 1
sleep 0.7
shot transparency
xdotool mousemove 629 297 click 1
sleep 0.7
shot plugins
xdotool mousemove 695 297 click 1
sleep 0.7
shot layout
xdotool mousemove 762 297 click 1
sleep 0.7
shot startup
# A double click in the first grid colour opens the colour dialog on it.
xdotool mousemove 543 297 click 1
sleep 0.7
xdotool mousemove 542 358 click --repeat 2 --delay 80 1
sleep 1.5
shot colour-dialog
