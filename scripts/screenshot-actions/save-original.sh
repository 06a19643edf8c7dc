# File > Save Original of an unchanged picture: writes it back into its own
# file through its format's filter. A picture with features the format
# cannot keep (an animation's layers) asks about a native copy first; the
# answer is No. Run on a copy: the picture file is rewritten.
# Coordinates fit the first-run layout on the 1280 x 900 screen.
xdotool mousemove 20 8 click 1
sleep 0.7
xdotool mousemove 73 141 click 1
sleep 1.5
shot ask
xdotool key alt+n
sleep 2
shot saved
