# The Crop tool on a 6000 x 4000 photo opened at 1:6 (gm convert -size
# 6000x4000 gradient:skyblue-darkgreen -fill orange -draw "circle 3000,2000
# 3000,2600" photo.jpg): a rectangle dragged out, then a double-click inside
# it; what is left is fitted to the window.
# Coordinates fit the first-run layout on a 1280 x 800 screen
# (LUMARBO_SCREENSHOT_SIZE=1280x800).
xdotool mousemove 18 136 click 1
sleep 0.6
xdotool mousemove 130 150
sleep 0.2
xdotool mousedown 1
for i in $(seq 1 10); do
  xdotool mousemove $((130 + 57 * i)) $((150 + 41 * i))
  sleep 0.05
done
xdotool mouseup 1
sleep 1
shot crop-rectangle
xdotool mousemove 400 350
sleep 0.3
xdotool click --repeat 2 --delay 80 1
sleep 6
shot cropped
