# Opens Help > Contents: the program's own help window with the contents
# page, then follows its link to the main window's page. Coordinates fit the
# first-run layout on the 1280 x 900 screen.
shot start
xdotool mousemove 351 8 click 1
sleep 0.8
shot help-menu
xdotool mousemove 380 30 click 1
sleep 2
shot contents
xdotool mousemove 122 161 click 1
sleep 1.5
shot main-window-page
