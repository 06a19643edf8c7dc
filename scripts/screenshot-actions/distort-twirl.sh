# Image > Plugin Filters > Distort > Twirl: the Distort dialog with its
# preview, a slider drag, Apply, then Undo. Coordinates fit the first-run
# layout (no other plug-ins: Distort is the only category).
xdotool mousemove 144 8 click 1
sleep 0.8
xdotool key Up
sleep 0.4
xdotool key Right
sleep 0.6
xdotool key Right
sleep 0.6
shot menu
xdotool key Return
sleep 1.5
shot dialog
xdotool mousemove 476 492 mousedown 1 mousemove 520 492 sleep 0.3 mousemove 560 492
sleep 1
shot dragging
xdotool mouseup 1
sleep 1.5
shot stronger
xdotool mousemove 741 569 click 1
sleep 2
shot applied
xdotool mousemove 209 36 click 1
sleep 1.5
shot undone
