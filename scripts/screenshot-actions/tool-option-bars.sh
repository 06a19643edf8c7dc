# Chooses the Brush, then the Airbrush, from the Tools bar and shows their
# option bars on the Tool Properties tab. Coordinates fit the first-run
# layout on the 1280 x 900 screen.
xdotool mousemove 29 269 click 1
sleep 1
shot paintbrush-bar
xdotool mousemove 37 357 click 1
sleep 1
shot airbrush-bar
