# The Tools bar's colour buttons and the Dropper's status text. The colour
# button shows the foreground over the background; a click on the swap
# button beside it swaps them. The Color tab goes to CMYK, the Dropper is
# chosen and the pointer rests on the picture: the status bar names the
# colour in C, M, Y, K. Then Grayscale, and HSL.
# Coordinates fit the first-run layout on the 1280 x 900 screen; the two
# colour buttons are the last of the Tools bar ($COLOURS_Y, $SWAP_Y).
colours_y=${COLOURS_Y:-750}
swap_y=${SWAP_Y:-773}
xdotool mousemove 1108 248 click 1   # the Color tab
sleep 0.5
shot tools-bar
xdotool mousemove 18 "$swap_y" click 1
sleep 0.7
shot swapped
xdotool mousemove 1094 322 click 1   # colour model menu
sleep 0.7
xdotool key Down Down Return         # CMYK
sleep 0.5
xdotool mousemove 18 "${DROPPER_Y:-286}" click 1
sleep 0.3
xdotool mousemove 300 250
sleep 0.3
xdotool mousemove 302 252
sleep 0.7
shot dropper-cmyk
xdotool mousemove 1094 322 click 1
sleep 0.7
xdotool key Down Down Down Down Return   # Grayscale
sleep 0.5
xdotool mousemove 300 250
sleep 0.3
xdotool mousemove 303 251
sleep 0.7
shot dropper-grey
