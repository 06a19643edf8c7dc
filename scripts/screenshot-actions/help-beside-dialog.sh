# Image > Rotate, then its Help button: the help window is used beside the
# open dialog (a link followed, Close), shown again, and stays when the
# dialog is cancelled. Coordinates fit the first-run layout on a 1280 x 800
# screen (LUMARBO_SCREENSHOT_SIZE=1280x800).
xdotool mousemove 144 8 click 1
sleep 0.8
xdotool mousemove 175 73 click 1
sleep 1.5
xdotool mousemove 747 250 click 1
sleep 2
shot help-beside-dialog
xdotool mousemove 90 42 click 1
sleep 1.5
shot link-followed
xdotool mousemove 690 14 click 1
sleep 1
shot help-closed
xdotool mousemove 747 250 click 1
sleep 1.5
shot help-again
xdotool mousemove 747 222 click 1
sleep 1
shot dialog-cancelled
