# Chooses the Text tool, clicks on the picture, types two lines in the Add
# Text dialog with bold on and accepts it: the text appears on the picture
# and the Layers tab lists it above the background. Coordinates fit the
# first-run layout on the 1280 x 900 screen with the fixture picture.
xdotool mousemove 18 500 click 1
sleep 0.5
xdotool mousemove 70 100 click 1
sleep 1.5
xdotool mousemove 702 296 click 1
sleep 0.3
xdotool type --delay 50 "Hello"
xdotool key Return
xdotool type --delay 50 "Lumarbo"
sleep 0.5
shot add-text
xdotool mousemove 652 523 click 1
sleep 1.5
shot text-layer
