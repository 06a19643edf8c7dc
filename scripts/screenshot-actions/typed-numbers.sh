# Numbers typed key by key stay as typed while they are typed: Effects >
# Adjust > Gamma... with 2, "." and 5 typed into Red (2.5 after the Tab),
# then Effects > Other > Custom... with a new filter whose Divisor is typed
# as "-" then 5: "-" and "-5" stay while typed; after the Tab the divisor
# rule (below 1 gives 1) applies. Coordinates fit the first-run layout on
# the 1280 x 900 screen.
xdotool mousemove 197 8 click 1       # Effects
sleep 0.7
xdotool mousemove 220 29              # Adjust
sleep 0.8
xdotool mousemove 350 73 click 1      # Gamma...
sleep 2
xdotool mousemove 653 508 click 1     # Red
xdotool key ctrl+a
xdotool type --delay 150 "2."
sleep 0.8
shot gamma-2-point
xdotool type --delay 150 "5"
sleep 0.8
shot gamma-2.5
xdotool key Tab
sleep 1.2
shot gamma-after-tab
xdotool key Escape
sleep 1
xdotool mousemove 197 8 click 1       # Effects
sleep 0.7
xdotool mousemove 220 161             # Other
sleep 0.8
xdotool mousemove 349 227 click 1     # Custom...
sleep 2
xdotool mousemove 804 397 click 1     # Filter Name
xdotool type --delay 80 "Typed"
xdotool mousemove 695 481 click 1     # Add
sleep 1
xdotool mousemove 804 425 click 1     # Divisor
xdotool key ctrl+a
xdotool type --delay 150 "-"
sleep 0.8
shot divisor-minus
xdotool type --delay 150 "5"
sleep 0.8
shot divisor-minus-5
xdotool key Tab
sleep 1.2
shot divisor-after-tab
