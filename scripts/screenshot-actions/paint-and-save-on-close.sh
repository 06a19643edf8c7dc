# Paints a Brush stroke, closes the document window and answers Yes to
# "Save changes", which saves the picture in its own format through the
# graphic-filter registry (run with a JPEG to see the JPEG filter at work).
# Coordinates fit the first-run layout with the 320 x 240 fixture picture.
xdotool mousemove 18 331 click 1
sleep 0.5
xdotool mousemove 130 120
xdotool mousedown 1
for i in $(seq 0 25); do
  xdotool mousemove $((130 + i * 10)) $((120 + i * 6))
  sleep 0.03
done
xdotool mouseup 1
sleep 1
xdotool mousemove 410 59 click 1
sleep 1.5
shot ask
xdotool key Return
sleep 2
shot saved
