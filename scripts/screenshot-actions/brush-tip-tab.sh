# Chooses the Paintbrush, opens the Brush Tip tab, picks a large tip and
# paints a stroke with it, then opens a cell's menu and its Brush Options
# dialog with the tip's preview.
xdotool mousemove 18 331 click 1
sleep 0.5
xdotool mousemove 1177 248 click 1
sleep 0.8
shot brush-tab
xdotool mousemove 1204 310 click 1
sleep 0.5
xdotool mousemove 80 290 mousedown 1
for x in 100 140 180 220 260 300 340; do
  xdotool mousemove $x 290
  sleep 0.05
done
xdotool mouseup 1
sleep 0.8
shot stroke
xdotool mousemove 1204 310 click 3
sleep 0.8
shot menu
xdotool key Down Down Return
sleep 1.2
shot options
xdotool key Escape
sleep 0.5
