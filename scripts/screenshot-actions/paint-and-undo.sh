# Chooses the Brush from the Tools bar, paints a stroke across the picture,
# then undoes it with Ctrl+Z and redoes it from the Edit menu. Coordinates
# fit the first-run layout on the 1280 x 900 screen with the fixture picture.
xdotool mousemove 18 331 click 1
sleep 0.5
xdotool mousemove 130 120
sleep 0.2
xdotool mousedown 1
for i in $(seq 0 25); do
  xdotool mousemove $((130 + i * 10)) $((120 + i * 6))
  sleep 0.03
done
xdotool mouseup 1
sleep 1
shot painted
xdotool key ctrl+z
sleep 1
shot undone
xdotool mousemove 56 8 click 1
sleep 0.7
shot edit-menu
xdotool mousemove 90 52 click 1
sleep 1
