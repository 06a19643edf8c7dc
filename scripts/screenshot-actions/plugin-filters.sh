# Opens Image > Plugin Filters, its first category and runs the first
# plug-in on the picture (start with LUMARBO_SCREENSHOT_PLUGIN_DIR set to
# build/tests/plugins/modules). Coordinates fit the first-run layout.
xdotool mousemove 144 8 click 1
sleep 0.8
shot image-menu
xdotool key Up
sleep 0.4
xdotool key Right
sleep 0.8
shot plugins
xdotool key Down Right
sleep 0.8
shot category
xdotool key Return
sleep 2
shot applied
