# The looks of two dialogs: the effect dialogs' preview header (Effects >
# Blur > Gaussian Blur in the common effect dialog, Effects > Distort >
# Twirl in the distort filters' own dialog) and the Add Text dialog's font
# box (the Text tool, a click on the picture). Each dialog is cancelled
# with Escape. Coordinates fit the first-run layout on the 1280 x 900
# screen with the fixture picture; the menus are worked by their keys.
xdotool mousemove 197 8 click 1
sleep 0.8
xdotool key b
sleep 0.5
xdotool key g
sleep 2.5
shot gaussian-blur
xdotool key Escape
sleep 1
xdotool mousemove 197 8 click 1
sleep 0.8
xdotool key d
sleep 0.5
xdotool key t
sleep 2.5
shot twirl
xdotool key Escape
sleep 1
xdotool mousemove 18 500 click 1
sleep 0.5
xdotool mousemove 70 100 click 1
sleep 1.5
shot add-text
xdotool key Escape
sleep 0.5
