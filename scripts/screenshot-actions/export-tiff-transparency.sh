# Export Optimizer: TIF, 32 bits with Transparency ticked, then 8 bits (the
# box is disabled there and asks for nothing), then Export through the Export
# dialog to $LUMARBO_EXPORT_DIR/palette.tif (default /tmp). The palette TIFF
# shows the transparent areas on the white background.
# Coordinates fit the first-run layout on the 1280 x 900 screen.
folder=${LUMARBO_EXPORT_DIR:-/tmp}
xdotool mousemove 20 8 click 1
sleep 0.7
xdotool mousemove 90 209 click 1
sleep 3
xdotool mousemove 416 245 click 1
sleep 1
xdotool type --delay 60 "TIF"
xdotool key Return
sleep 2
xdotool mousemove 278 301 click 1
sleep 1
xdotool mousemove 278 571 click 1
sleep 1
shot tiff32
xdotool mousemove 397 301 click 1
sleep 2
shot tiff8
xdotool mousemove 373 651 click 1
sleep 2
xdotool key ctrl+a
xdotool type --delay 30 "$folder/palette.tif"
sleep 0.5
shot dialog
xdotool key Return
sleep 2
