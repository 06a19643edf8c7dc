# Adds a layer with the Layers tab's New button and accepts the Layer
# Properties dialog with its proposed name; the tab then lists "Layer 1"
# above the background. Coordinates fit the first-run layout on the
# 1280 x 900 screen.
xdotool mousemove 1097 639 click 1
sleep 1.5
shot layer-properties
xdotool key Return
sleep 1.5
