# Paints a stroke, then runs the first plug-in of Image > Plugin Filters,
# which crashes (start with LUMARBO_SCREENSHOT_PLUGIN_DIR set to
# build/tests/plugins/hostile): the message names the module, the window and
# the stroke stay, and the Undo button still undoes the stroke. Coordinates fit the
# first-run layout on the 1280 x 900 screen with the fixture picture.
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
xdotool mousemove 144 8 click 1
sleep 0.8
xdotool key Up
sleep 0.4
xdotool key Right
sleep 0.8
xdotool key Right
sleep 0.8
shot category
xdotool key Return
sleep 2
shot message
xdotool key Return
sleep 1
shot after
xdotool mousemove 56 8 click 1
sleep 0.7
shot edit-menu
xdotool key Escape
sleep 0.3
xdotool mousemove 208 36 click 1
sleep 1
shot undone
