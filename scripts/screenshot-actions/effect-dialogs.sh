# Runs Effects > Distort > Twirl with a typed angle (the host and its
# preview, then the result after OK), Hue/Saturation/Lightness with a typed
# hue (previewed in the view itself), then pastes the circle as a layer of
# its own and gives it a Drop Shadow, and crops to the selected circle. Coordinates fit the first-run
# layout on the 1280 x 900 screen and the 320 x 240 test picture.
xdotool mousemove 197 8 click 1
sleep 0.8
xdotool mousemove 222 51
sleep 0.8
xdotool mousemove 340 51 click 1
sleep 2.5
xdotool mousemove 740 532 click --repeat 3 1
sleep 0.3
xdotool type 180
sleep 2
shot twirl
xdotool key Return
sleep 2
shot twirled
xdotool mousemove 197 8 click 1
sleep 0.8
xdotool mousemove 221 29
sleep 0.8
xdotool mousemove 402 51 click 1
sleep 2
xdotool mousemove 717 332 click --repeat 3 1
sleep 0.3
xdotool type 120
sleep 2
shot hue-saturation
xdotool key Escape
sleep 1
# The circle, taken with the Magic Wand, copied and pasted as a new layer:
# its Drop Shadow falls on the picture below.
xdotool mousemove 18 276 click 1
sleep 0.5
xdotool mousemove 213 199 click 1
sleep 1
xdotool key ctrl+c
sleep 1
xdotool key ctrl+l
sleep 1.5
shot pasted
xdotool mousemove 252 8 click 1
sleep 0.8
xdotool mousemove 300 141 click 1
sleep 2.5
shot drop-shadow
xdotool key Return
sleep 2
shot shadowed
# Image > Crop to Selection with the wand's circle still selected.
xdotool mousemove 144 8 click 1
sleep 0.8
xdotool mousemove 200 139 click 1
sleep 2
shot cropped
