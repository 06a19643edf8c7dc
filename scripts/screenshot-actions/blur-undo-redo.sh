# Effects > Blur > Gaussian Blur with radius 20 on a photo-sized picture
# (6000 x 4000), OK; once the blur and the idle compression of its step are
# over, Undo and Redo from the tool bar, each shot half a second after the
# click. Coordinates fit the first-run layout on the 1280 x 900
# screen.
xdotool mousemove 197 8 click 1
sleep 1
xdotool mousemove 214 73
sleep 0.6
xdotool mousemove 320 73
sleep 0.6
xdotool mousemove 365 95 click 1
sleep 4
xdotool mousemove 740 532 click --repeat 3 1
sleep 0.3
xdotool type 20
xdotool key Tab
sleep 2
shot dialog
xdotool mousemove 567 606 click 1
# The blur itself takes seconds; then idle time compresses the step.
sleep 40
shot blurred
xdotool mousemove 208 36 click 1
sleep 0.5
shot undo-half-second
sleep 20
xdotool mousemove 236 36 click 1
sleep 0.5
shot redo-half-second
sleep 3
