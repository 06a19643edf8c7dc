# Restarts the program without a file: the start-up wizard shows over the
# frame and is worked from the keyboard alone. Tab moves the focus from
# "Open Saved Work" to "Create New Picture" (a shot of the focus frame),
# Return opens New Image and Escape closes it; Shift+Tab back to the first
# tile, then Tab round to Cancel and Space ends the wizard.
kill "$pid"
wait "$pid" 2>/dev/null || true
"$1" &
pid=$!
sleep 5
shot wizard
xdotool key Tab
sleep 0.5
shot second-tile
xdotool key Return
sleep 1.5
shot new-image
xdotool key Escape
sleep 1
xdotool key shift+Tab
sleep 0.5
shot first-tile
for _ in 1 2 3 4 5 6 7; do
  xdotool key Tab
  sleep 0.2
done
shot cancel-focused
xdotool key space
sleep 1
shot ended
