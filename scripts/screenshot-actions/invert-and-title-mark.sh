# Select > Invert draws the inverted outline at once: a rectangle selected
# on the fixture picture, then inverted (ants on the canvas edge and on the
# rectangle's edge). Then the caption's unsaved-changes mark: a paintbrush
# dab adds "*", Ctrl+S saving as $TITLE_MARK_DOCUMENT (default
# /tmp/lumarbo-title-mark.vkp) takes it away, Undo on the tool bar brings it back.
# Coordinates fit the first-run layout on the 1280 x 900 screen.
out=${TITLE_MARK_DOCUMENT:-/tmp/lumarbo-title-mark.vkp}
rm -f "$out"
drag() {  # x0 y0 x1 y1
  xdotool mousemove "$1" "$2"
  sleep 0.2
  xdotool mousedown 1
  for i in $(seq 1 10); do
    xdotool mousemove $(($1 + ($3 - $1) * i / 10)) $(($2 + ($4 - $2) * i / 10))
    sleep 0.03
  done
  xdotool mouseup 1
  sleep 0.8
}
xdotool mousemove 18 220 click 1      # the Lasso (a rectangle by default)
sleep 0.5
drag 110 120 300 280
shot selected
xdotool mousemove 305 8 click 1       # Select
sleep 0.7
xdotool mousemove 328 73 click 1      # Invert
sleep 0.05
shot inverted-at-once
sleep 1.5
shot inverted
xdotool key ctrl+d                    # Deselect
sleep 0.5
xdotool mousemove 18 331 click 1      # the paintbrush
sleep 0.5
xdotool mousemove 90 110 click 1
sleep 1
shot painted
xdotool key ctrl+s
sleep 2
shot save-as
xdotool key ctrl+a
xdotool type --delay 30 "$out"
xdotool key Return
sleep 2
shot saved
xdotool mousemove 208 36 click 1      # Undo on the tool bar
sleep 1
shot undone
