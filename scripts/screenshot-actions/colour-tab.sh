# The Color tab: its swatches, spectrum and RGB sliders; the colour-model
# menu and the four CMYK sliders; back in RGB a click on the spectrum, then
# a Paintbrush stroke across the picture in that colour.
xdotool mousemove 1108 248 click 1
sleep 0.5
shot colour-tab
xdotool mousemove 1094 322 click 1
sleep 0.7
shot mode-menu
xdotool key Down Down Return
sleep 0.7
shot cmyk
xdotool mousemove 1094 322 click 1
sleep 0.7
xdotool key Down Return
sleep 0.5
xdotool mousemove 1180 290 click 1
sleep 0.5
shot spectrum-pick
xdotool mousemove 18 331 click 1
sleep 0.3
xdotool mousemove 80 120 mousedown 1
for x in 100 130 160 190 220 250 280 310 340; do
  xdotool mousemove $x 130
  sleep 0.05
done
xdotool mouseup 1
sleep 0.7
shot stroke
